#pragma once
// Builds table definitions by hand for the writers' tests: columns with names, type codes,
// lengths and key flags, and the ENUM/SET value-list chain the writers read. The chain is
// the process-wide g_pEnumLists; the maker installs its own and puts the previous one back.
#include "tablefiles/table_definition.h"

#include <QStringList>
#include <memory>
#include <vector>

struct ColumnSpec
{
    QString name;
    int type = 0;
    int length = 0;
    int keyFlag = 0;
    bool isUnsigned = false;
};

class CDefinitionMaker
{
public:
    CDefinitionMaker();
    ~CDefinitionMaker();

    // Replaces the holder's columns.
    void Fill(CTableListCtrl &holder, const std::vector<ColumnSpec> &columns);
    // Sets the ENUM/SET chain (one value list per node, in column order); an empty list of
    // lists leaves no chain.
    void SetEnumLists(const std::vector<QStringList> &lists);

private:
    std::vector<std::unique_ptr<CEnumValueList>> m_nodes;
    CEnumValueList *m_previous;
};
