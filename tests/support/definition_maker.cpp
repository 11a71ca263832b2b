#include "support/definition_maker.h"

CDefinitionMaker::CDefinitionMaker() : m_previous(g_pEnumLists)
{
    g_pEnumLists = nullptr;
}

CDefinitionMaker::~CDefinitionMaker()
{
    // A definition loaded meanwhile has replaced (and freed) the chain: the nodes are no
    // longer ours to free.
    if (!m_nodes.empty() && g_pEnumLists != m_nodes.front().get()) {
        for (auto &node : m_nodes)
            node.release();
        return;
    }
    g_pEnumLists = m_previous;
}

void CDefinitionMaker::Fill(CTableListCtrl &holder, const std::vector<ColumnSpec> &columns)
{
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
        if (c.keyFlag == 0)
            ++holder.m_nNullableCount;
    }
}

void CDefinitionMaker::SetEnumLists(const std::vector<QStringList> &lists)
{
    m_nodes.clear();
    CEnumValueList *prev = nullptr;
    for (const QStringList &values : lists) {
        auto node = std::make_unique<CEnumValueList>();
        node->m_arrValues = values;
        if (prev)
            prev->m_pNext = node.get();
        prev = node.get();
        m_nodes.push_back(std::move(node));
    }
    g_pEnumLists = m_nodes.empty() ? nullptr : m_nodes.front().get();
}
