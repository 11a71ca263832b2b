#pragma once
// One table's definition as read from its .frm file, held by the table list control that
// also shows the table's preview rows.
#include <QString>
#include <QStringList>
#include <QTableView>
#include <cstdint>
#include <list>

class CPreviewRowModel;

// MySQL field-type numbers as the .frm stores them.
enum MySqlType : int {
    MYSQL_TYPE_DECIMAL = 0,
    MYSQL_TYPE_TINY = 1,
    MYSQL_TYPE_SHORT = 2,
    MYSQL_TYPE_LONG = 3,
    MYSQL_TYPE_FLOAT = 4,
    MYSQL_TYPE_DOUBLE = 5,
    MYSQL_TYPE_TIMESTAMP = 7,
    MYSQL_TYPE_LONGLONG = 8,
    MYSQL_TYPE_INT24 = 9,
    MYSQL_TYPE_DATE = 10,
    MYSQL_TYPE_TIME = 11,
    MYSQL_TYPE_DATETIME = 12,
    MYSQL_TYPE_YEAR = 13,
    MYSQL_TYPE_NEWDATE = 14,
    MYSQL_TYPE_VARCHAR = 15,
    MYSQL_TYPE_NEWDECIMAL = 246,
    MYSQL_TYPE_ENUM = 247,
    MYSQL_TYPE_SET = 248,
    MYSQL_TYPE_TINY_BLOB = 249,
    MYSQL_TYPE_MEDIUM_BLOB = 250,
    MYSQL_TYPE_LONG_BLOB = 251,
    MYSQL_TYPE_BLOB = 252,
    MYSQL_TYPE_VAR_STRING = 253,
    MYSQL_TYPE_STRING = 254,
};

// True for the codes that make a table's rows variable-length (15, 249-253).
inline bool IsDynamicType(int type)
{
    return type == MYSQL_TYPE_VARCHAR || (type >= MYSQL_TYPE_TINY_BLOB && type <= MYSQL_TYPE_VAR_STRING);
}

struct COLUMNINFO
{
    int32_t nLength = 0;  // for NEWDECIMAL: 100 * decimals + length (+1 when no decimals)
    int32_t nType = 0;    // MySqlType
    uint8_t nKeyFlag = 0; // 0 nullable, 1 NOT NULL, 2 NOT NULL and a key column
    // Not in the original record: whether the column is UNSIGNED, from the pack flag's low
    // byte. Reading it keeps unsigned values above the signed range intact.
    bool bUnsigned = false;
};

// One ENUM or SET value list of the definition parsed last, in column order.
struct CEnumValueList
{
    QStringList m_arrValues;
    CEnumValueList *m_pNext = nullptr;
};

// Head of the chain of the definition parsed last (either holder), and the count of values
// plus list openings that bounds an ENUM index.
extern CEnumValueList *g_pEnumLists;
extern int g_nEnumValueCount;

// The table definition holder and preview list.
//
// The definition members and readers work without touching the widget; only
// RebuildColumns updates the list's headings, and it hands that to the UI thread, so a
// worker (the saving thread) may load a definition into a holder the UI thread owns.
class CTableListCtrl : public QTableView
{
    Q_OBJECT
public:
    explicit CTableListCtrl(QWidget *parent = nullptr);
    ~CTableListCtrl() override;

    // Definition members.
    QStringList m_arrColumnNames;
    int m_nNullableCount = 0;
    std::list<COLUMNINFO> m_columns;

    int LoadTableDefinition(const QString &path);
    int ReadFrm(const QString &frmPath);
    QString ReadPrimaryKeyFields(const QString &frmPath);
    int MatchFieldRecords(const unsigned char *area, int nameCount, const std::vector<std::pair<int, int>> &keys,
                          int length, const QString &keyString);
    void ParseEnumSetValues(const unsigned char *area, int length);
    void RebuildColumns();
    int ReadFrmFallback(const QString &frmPath);
    int ParseFieldRecords(const unsigned char *area, int nameCount, int length, const QString &keyString);

    // The preview rows shown by this list.
    CPreviewRowModel *previewModel() const { return m_model; }

private:
    CPreviewRowModel *m_model = nullptr;
};

QString SanitizeColumnName(const QString &name);
