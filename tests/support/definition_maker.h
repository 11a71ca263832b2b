#pragma once
// Builds table definitions by hand for the writers' and decoders' tests: columns with
// names, type codes, lengths and key flags, and the ENUM/SET value lists they read.
#include "tablefiles/definition/table_definition.h"

#include <QStringList>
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
    // Replaces the holder's columns; later SetEnumLists calls go to the same holder.
    void Fill(CTableDefinition &holder, const std::vector<ColumnSpec> &columns);
    // Sets the ENUM/SET chain of the holder filled last (one value list per node, in
    // column order); an empty list of lists leaves no chain.
    void SetEnumLists(const std::vector<QStringList> &lists);

private:
    CTableDefinition *m_pHolder = nullptr;
};
