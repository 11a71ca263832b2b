/*
 * Replaces a CTableDefinition's column names and column infos with the given specs and remembers
 * that holder, so later SetEnumLists calls reach it.
 */
#include "support/definition_maker.h"

void CDefinitionMaker::Fill(CTableDefinition &holder, const std::vector<ColumnSpec> &columns)
{
    m_pHolder = &holder;
    holder.m_arrColumnNames.clear();
    holder.m_columns.clear();
    holder.m_nNullableCount = 0;
    for (const ColumnSpec &c : columns) {
        holder.m_arrColumnNames << c.name;
        COLUMNINFO info;
        info.nLength = c.length;
        info.nType = c.type;
        info.nKeyFlag = static_cast<uint8_t>(c.keyFlag);
        info.bUnsigned = c.isUnsigned;
        holder.m_columns.push_back(info);
        // Only a key flag of 0 counts toward m_nNullableCount; e.g. flags 0, 1, 0 give a count of
        // 2.
        if (c.keyFlag == 0)
            ++holder.m_nNullableCount;
    }
}

void CDefinitionMaker::SetEnumLists(const std::vector<QStringList> &lists)
{
    // Before any Fill, SetEnumLists does nothing.
    if (m_pHolder)
        m_pHolder->SetEnumLists(lists);
}
