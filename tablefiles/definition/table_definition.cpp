#include "tablefiles/definition/table_definition.h"

#include "platform/file_names.h"
#include "tablefiles/definition/collation_table.h"

#include <QSet>
#include <QStringDecoder>
#include <algorithm>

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
        m_columnsListener(RecreatedColumnNames());
}

QString ColumnNameFromBytes(const unsigned char *bytes, int count, int *used)
{
    int length = 0;
    while (length < count && bytes[length] != 0)
        ++length;
    if (used)
        *used = length;
    const QByteArray raw(reinterpret_cast<const char *>(bytes), length);
    // MySQL 4.1 and later keep names in UTF-8; earlier servers kept the bytes of their own
    // character set, which is read as latin1.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = utf8.decode(raw);
    if (!utf8.hasError())
        return decoded;
    return QString::fromLatin1(raw);
}

QStringList CTableDefinition::RecreatedColumnNames() const
{
    QStringList names;
    QSet<QString> used;
    const int count = int(std::max<qsizetype>(m_arrColumnNames.size(), qsizetype(m_columns.size())));
    for (int i = 0; i < count; ++i) {
        QString name = m_arrColumnNames.value(i);
        // A name no server could have written (empty, or damaged: control characters, too
        // long, a trailing space) gets a name of its own; every other name stays as stored.
        bool usable = !name.isEmpty() && name.size() <= kLongestColumnName && !name.endsWith(QLatin1Char(' '));
        for (QChar c : name)
            usable = usable && c.unicode() >= 0x20;
        if (!usable)
            name = QStringLiteral("Temp_Field") + QString::number(i);
        // Column names compare case-insensitively: a damaged file may repeat one.
        if (used.contains(name.toLower())) {
            name += QLatin1Char('_') + QString::number(i);
            while (used.contains(name.toLower()))
                name += QLatin1Char('_');
        }
        used.insert(name.toLower());
        names << name;
    }
    return names;
}
