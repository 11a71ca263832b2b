#include "tablefiles/definition/table_definition.h"

#include "platform/file_names.h"
#include "tablefiles/definition/collation_table.h"

CTableDefinition::CTableDefinition() = default;

CTableDefinition::~CTableDefinition()
{
    ReplaceEnumChain(nullptr);
}

void CTableDefinition::ReplaceEnumChain(CEnumValueList *head)
{
    while (m_pEnumLists) {
        CEnumValueList *next = m_pEnumLists->m_pNext;
        delete m_pEnumLists;
        m_pEnumLists = next;
    }
    m_pEnumLists = head;
}

void CTableDefinition::SetEnumLists(const std::vector<QStringList> &lists)
{
    CEnumValueList *head = nullptr;
    CEnumValueList **tail = &head;
    for (const QStringList &values : lists) {
        *tail = new CEnumValueList;
        (*tail)->m_arrValues = values;
        tail = &(*tail)->m_pNext;
    }
    ReplaceEnumChain(head);
}

int CTableDefinition::LoadTableDefinition(const QString &path)
{
    // The .frm beside the given file: its name up to the last '.' (of the file name, not
    // of a folder) followed by ".frm", found whatever its case on disk.
    const QString frmPath = FindFileNoCase(PathWithExtension(path, QStringLiteral(".frm")));

    int result = 1;
    m_nTableCollation = 0;
    if (!frmPath.isEmpty() && ReadFrm(frmPath) == 0) {
        m_nTableCollation = ReadFrmTableCollation(frmPath);
        RebuildColumns();
        result = 0;
    }
    if (result != 0) {
        // No reader may pair an old column list with new names.
        m_arrColumnNames.clear();
        m_columns.clear();
        m_nNullableCount = 0;
        m_primaryKeyOrder.clear();
        m_keys.clear();
    }
    return result;
}

std::vector<int> CTableDefinition::PrimaryKeyColumns() const
{
    std::vector<bool> key;
    for (const COLUMNINFO &c : m_columns)
        key.push_back(c.nKeyFlag == 2);
    std::vector<int> order;
    std::vector<bool> taken(key.size(), false);
    for (const int i : m_primaryKeyOrder) {
        if (i >= 0 && size_t(i) < key.size() && key[size_t(i)] && !taken[size_t(i)]) {
            order.push_back(i);
            taken[size_t(i)] = true;
        }
    }
    for (size_t i = 0; i < key.size(); ++i) {
        if (key[i] && !taken[i])
            order.push_back(int(i));
    }
    return order;
}

void CTableDefinition::RebuildColumns()
{
    if (m_columnsListener)
        m_columnsListener(m_arrColumnNames);
}

QString SanitizeColumnName(const QString &name)
{
    QString result = name;
    if (result.size() == 1 && result[0] >= QLatin1Char('0') && result[0] <= QLatin1Char('9'))
        result += QLatin1Char('_');
    for (QChar &ch : result) {
        const char16_t u = ch.unicode();
        const bool keep = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '$' ||
                          u == '_';
        if (!keep)
            ch = QLatin1Char('_');
    }
    return result;
}
