/*
 * Builds, from a table's definition, a second one that holds only the columns with bytes in the
 * row, and answers whether a definition has virtual or generated columns.
 * DeriveStoredRowDefinition walks the full column list once. It copies each kept column, its name
 * and a fresh copy of its ENUM/SET list. Each skipped column's flag bits go either onto the next
 * kept column's nFlagBitsBefore or, for MySQL-style generated columns, onto m_nTrailingFlagBits.
 */
#include "tablefiles/definition/stored_row_definition.h"

#include <algorithm>

namespace {

// The flag bits a column takes: its null flag and a BIT column's leftover bits.
int FlagBitsOf(const COLUMNINFO &c)
{
    // A nullable BIT(13) gives 1 + 13 % 8 = 6 bits, and a NOT NULL INT gives 0.
    return (c.nKeyFlag == 0 ? 1 : 0) + (c.nType == MYSQL_TYPE_BIT ? std::max(0, c.nLength) % 8 : 0);
}

} // namespace

bool HasVirtualColumns(const CTableDefinition &definition)
{
    return std::any_of(definition.m_columns.begin(), definition.m_columns.end(),
                       [](const COLUMNINFO &c) { return !IsStoredInRow(c); });
}

bool HasGeneratedColumns(const CTableDefinition &definition)
{
    return std::any_of(definition.m_columns.begin(), definition.m_columns.end(),
                       [](const COLUMNINFO &c) { return c.nGenerated != GeneratedNone; });
}

void DeriveStoredRowDefinition(const CTableDefinition &full, CTableDefinition &stored)
{
    stored.m_arrColumnNames.clear();
    stored.m_columns.clear();
    stored.m_nNullableCount = 0;
    stored.m_nEnumValueCount = full.m_nEnumValueCount;
    stored.m_nTableCollation = full.m_nTableCollation;
    stored.m_bMySqlGeneratedColumns = full.m_bMySqlGeneratedColumns;
    // Starts from full's trailing bits, so the bits added below come on top of bits the full
    // definition already carried.
    stored.m_nTrailingFlagBits = full.m_nTrailingFlagBits;

    // Every ENUM/SET column owns the next list of the chain; the kept ones keep theirs.
    CEnumValueList *head = nullptr;
    CEnumValueList **tail = &head;
    const CEnumValueList *node = nullptr;
    bool firstList = true;
    int unusedBits = 0;
    int index = 0;
    for (const COLUMNINFO &c : full.m_columns) {
        const bool hasList = c.nType == MYSQL_TYPE_ENUM || c.nType == MYSQL_TYPE_SET;
        if (hasList) {
            // Advances on every ENUM/SET column, kept or skipped, so each list stays matched to
            // its own column. It becomes null once the chain runs out.
            node = firstList ? full.m_pEnumLists : (node ? node->m_pNext : nullptr);
            firstList = false;
        }
        if (!IsStoredInRow(c)) {
            if (full.m_bMySqlGeneratedColumns)
                stored.m_nTrailingFlagBits += FlagBitsOf(c);
            else
                unusedBits += FlagBitsOf(c);
            ++index;
            continue;
        }
        COLUMNINFO kept = c;
        // A skipped nullable column right before a kept one with 0 bits before it makes this 1.
        // The value is capped at 255 to fit uint8_t.
        kept.nFlagBitsBefore = uint8_t(std::min(255, c.nFlagBitsBefore + unusedBits));
        unusedBits = 0;
        stored.m_columns.push_back(kept);
        // value() yields an empty name when full has fewer names than columns.
        stored.m_arrColumnNames << full.m_arrColumnNames.value(index);
        if (kept.nKeyFlag == 0)
            ++stored.m_nNullableCount;
        if (hasList) {
            *tail = new CEnumValueList;
            // Without a matching node the kept column still gets a node, with an empty list and
            // the default "," separator, so later lists stay aligned.
            if (node) {
                (*tail)->m_arrValues = node->m_arrValues;
                (*tail)->m_arrValueBytes = node->m_arrValueBytes;
                (*tail)->m_memberSeparator = node->m_memberSeparator;
            }
            tail = &(*tail)->m_pNext;
        }
        ++index;
    }
    // Bits of skipped columns after the last kept one have no column to sit before, so they trail.
    stored.m_nTrailingFlagBits += unusedBits;
    // stored takes ownership of the new chain and frees any chain it held.
    stored.TakeEnumChain(head);
}
