/*
 * Reads one integer field of every COLUMNINFO in a definition's m_columns, in column order,
 * through a pointer-to-member template shared by the three public readers.
 */
#include "support/definition_columns.h"

namespace {

template <typename Member>
std::vector<int> Each(const CTableDefinition &definition, Member member)
{
    std::vector<int> values;
    // An empty column list gives an empty vector.
    for (const COLUMNINFO &column : definition.m_columns)
        values.push_back(column.*member);
    return values;
}

} // namespace

std::vector<int> ColumnTypes(const CTableDefinition &definition)
{
    return Each(definition, &COLUMNINFO::nType);
}

std::vector<int> ColumnLengths(const CTableDefinition &definition)
{
    return Each(definition, &COLUMNINFO::nLength);
}

std::vector<int> ColumnKeyFlags(const CTableDefinition &definition)
{
    return Each(definition, &COLUMNINFO::nKeyFlag);
}
