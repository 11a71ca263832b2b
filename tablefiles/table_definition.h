#pragma once
// One table's definition as read from its .frm file, held by the table list control that
// also shows the table's preview rows.
#include <QString>
#include <QStringList>
#include <QTableView>
#include <cstdint>
#include <list>
#include <string>
#include <utility>
#include <vector>

class QFile;
struct FrmSections;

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
    MYSQL_TYPE_BIT = 16,
    // MySQL 5.6.4+ and MariaDB 10.1+ temporal formats, with 0-6 fractional digits.
    MYSQL_TYPE_TIMESTAMP2 = 17,
    MYSQL_TYPE_DATETIME2 = 18,
    MYSQL_TYPE_TIME2 = 19,
    MYSQL_TYPE_JSON = 245,
    MYSQL_TYPE_NEWDECIMAL = 246,
    MYSQL_TYPE_ENUM = 247,
    MYSQL_TYPE_SET = 248,
    MYSQL_TYPE_TINY_BLOB = 249,
    MYSQL_TYPE_MEDIUM_BLOB = 250,
    MYSQL_TYPE_LONG_BLOB = 251,
    MYSQL_TYPE_BLOB = 252,
    MYSQL_TYPE_VAR_STRING = 253,
    MYSQL_TYPE_STRING = 254,
    MYSQL_TYPE_GEOMETRY = 255,
};

// True for the codes that make a table's rows variable-length (15, 249-253).
inline bool IsDynamicType(int type)
{
    return type == MYSQL_TYPE_VARCHAR || (type >= MYSQL_TYPE_TINY_BLOB && type <= MYSQL_TYPE_VAR_STRING);
}

struct COLUMNINFO
{
    // The field's 16-bit length from its .frm record (bytes: CHAR(10) in utf8 is 30).
    // For NEWDECIMAL and the old DECIMAL (0): 100 * decimals + precision + 2, signed or
    // UNSIGNED alike, so decimals = nLength / 100 and precision = nLength % 100 - 2. An
    // old DECIMAL stores precision + (decimals ? 1 : 0) + (UNSIGNED ? 0 : 1) ASCII bytes.
    int32_t nLength = 0;
    int32_t nType = 0;    // MySqlType
    // 0 nullable (the row has a null bit for it), 1 NOT NULL, 2 NOT NULL and one of the
    // primary key's columns.
    uint8_t nKeyFlag = 0;
    // Whether the column is UNSIGNED (numeric types only), from the pack flag's low byte.
    // Reading it keeps unsigned values above the signed range intact.
    bool bUnsigned = false;
    // The column's collation number (record bytes 11 and 14; 63 is binary), 0 when the
    // file does not say. It tells CHAR padding from data.
    uint16_t nCharset = 0;
};

// One node of the ENUM/SET chain: the value list of one ENUM or SET column.
struct CEnumValueList
{
    QStringList m_arrValues;
    // The same values as bytes, for the decoders (one conversion per definition, not one
    // per cell). Used only while it matches m_arrValues in length; otherwise the decoders
    // convert m_arrValues themselves.
    std::vector<std::string> m_arrValueBytes;
    CEnumValueList *m_pNext = nullptr;
};

// Head of the chain of the definition parsed last (either holder): one node per ENUM or
// SET column, in column order (columns whose lists the file shares get a copy each). And
// the count of the file's values plus list openings, which bounds an ENUM index.
extern CEnumValueList *g_pEnumLists;
extern int g_nEnumValueCount;

// The table definition holder and preview list.
//
// The definition members and readers work without touching the widget; only
// RebuildColumns updates the list's headings, and it hands that to the UI thread, so a
// worker (the saving thread) may load a definition into a holder the UI thread owns.
// The rows shown are those of previewModel(), appended in batches (CPreviewRowModel).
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

    // 0 when the .frm beside path (any file of the table) was loaded, 1 when not. A failed
    // load leaves no names and no columns.
    int LoadTableDefinition(const QString &path);
    // The main reader: 0 loaded, 1 not.
    int ReadFrm(const QString &frmPath);
    // The key string of an open .frm: the 1-based field numbers of the first key's parts,
    // back to back ("13"), or empty when that key is not the primary key. keyFields, when
    // given, gets the same numbers one by one (a key string "12" cannot tell 1,2 from 12).
    QString ReadPrimaryKeyFields(QFile &file, std::vector<int> *keyFields = nullptr);
    QString ReadPrimaryKeyFields(const QString &frmPath, std::vector<int> *keyFields = nullptr);
    // Field records matched to the screen entries' (row, name length) keys; the last key is
    // a spare never compared. Returns 1 when a matched record has type 0, otherwise the
    // offset just after the last record examined.
    int MatchFieldRecords(const unsigned char *area, int nameCount, const std::vector<std::pair<int, int>> &keys,
                          int length, const std::vector<int> &keyFields);
    // Builds the ENUM/SET chain from the bytes from the names text on.
    void ParseEnumSetValues(const unsigned char *area, int length);
    // Sets the list's headings to m_arrColumnNames (on the UI thread).
    void RebuildColumns();
    // The tolerant reader: non-zero when the definition was read.
    int ReadFrmFallback(const QString &frmPath);
    // Field records at fixed 17-byte steps from the first latin1 record at or shortly after
    // area. Returns 1 when no record start is found, otherwise the offset just after the
    // last record read. Bytes before area or from length on read as 0.
    int ParseFieldRecords(const unsigned char *area, int nameCount, int length, const std::vector<int> &keyFields);

    // The preview rows shown by this list.
    CPreviewRowModel *previewModel() const { return m_model; }

private:
    // The names, records and value lists of a file whose sections are packed together:
    // 0 read, 1 not.
    int ReadPackedFields(QFile &file, const FrmSections &sections, const std::vector<int> &keyFields);

    CPreviewRowModel *m_model = nullptr;
    // The value-list number (1-based, from the field record) of each ENUM or SET column of
    // the records read last, in column order; columns with equal values share a number.
    std::vector<int> m_valueListIds;
};

QString SanitizeColumnName(const QString &name);
