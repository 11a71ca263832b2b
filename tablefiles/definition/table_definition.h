#pragma once
// One table's definition as read from its .frm file: the columns, their MySQL type codes
// and the ENUM/SET value lists.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <list>
#include <string>
#include <utility>
#include <vector>

#include "tablefiles/definition/frm_key_section.h"
#include "tablefiles/definition/frm_table_options.h"

class QFile;
struct FrmSections;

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

// COLUMNINFO::nKeyFlag's values.
enum KeyFlag : uint8_t {
    KeyFlagNullable = 0,
    KeyFlagNotNull = 1,
    KeyFlagKeyColumn = 2, // NOT NULL and a column of the primary key
};

// True for the codes that make a table's rows variable-length (15, 249-253).
inline bool IsDynamicType(int type)
{
    return type == MYSQL_TYPE_VARCHAR || (type >= MYSQL_TYPE_TINY_BLOB && type <= MYSQL_TYPE_VAR_STRING);
}

// CHAR and VARCHAR (and the old VAR_STRING): strings of a declared length.
inline bool IsCharOrVarcharType(int type)
{
    return type == MYSQL_TYPE_STRING || type == MYSQL_TYPE_VARCHAR || type == MYSQL_TYPE_VAR_STRING;
}
// The four BLOB codes, which are TEXT columns too: the character set tells them apart.
inline bool IsBlobType(int type) { return type >= MYSQL_TYPE_TINY_BLOB && type <= MYSQL_TYPE_BLOB; }
// The strings that are binary or text by their character set (BINARY or CHAR, BLOB or TEXT).
inline bool IsStringOrBlobType(int type) { return IsCharOrVarcharType(type) || IsBlobType(type); }
// The columns whose values are text in the column's character set: those, ENUM and SET.
inline bool IsCharsetTextType(int type)
{
    return IsStringOrBlobType(type) || type == MYSQL_TYPE_ENUM || type == MYSQL_TYPE_SET;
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
    // ZEROFILL (numeric types only, pack flag bit 2): how the server prints the column, so the
    // recreated column must have it to read back the same.
    bool bZerofill = false;
    // FLOAT(M,D) and DOUBLE(M,D): D, which sets how the server rounds and prints the column;
    // -1 for a FLOAT or DOUBLE without fixed decimals and for every other type.
    int8_t nFloatDecimals = -1;
    // The column's collation number (record bytes 11 and 14; 63 is binary), 0 when the
    // file does not say. It tells CHAR padding from data.
    uint16_t nCharset = 0;
    // A MariaDB COMPRESSED VARCHAR, TEXT or BLOB: each stored value starts with a header
    // byte and is either the plain bytes or a zlib stream. nLength of such a VARCHAR counts
    // that header byte as well (a VARCHAR(100) in latin1 has 101).
    bool bCompressed = false;
    // A generated column: its kind and its expression as the .frm keeps it (the bytes of
    // the SQL text the server printed, empty when the file does not give it readably).
    // A virtual column's value is computed on reading and has no bytes in the row.
    uint8_t nGenerated = 0; // GeneratedKind
    QByteArray generatedExpression{};
    // A column of one of MariaDB's fixed-binary types (INET6, UUID, INET4): the field record
    // says CHAR of the text's length, the .frm's data-type names say which type it is. Once
    // known, nLength is the bytes the row stores (16, 16, 4) and nCharset binary.
    uint8_t nFixedBinary = 0; // FixedBinaryKind
    // GEOMETRY: the subtype the column was declared with (record byte 14; GeometryKind).
    uint8_t nGeometryType = 0;
    // What the .frm says of the column beyond its type (frm_column_attributes.h):
    // record byte 10, the field's special kind (auto-increment, timestamp defaults);
    uint8_t nSpecial = 0;
    // whether the column has a default at all (a NOT NULL column declared without one has
    // none), and whether that default is NULL;
    bool bHasDefault = true;
    bool bDefaultNull = false;
    // its default as the default record holds it (the column's bytes in the record; a BIT
    // column's value as big-endian bytes), empty when not read;
    QByteArray defaultBytes{};
    // an expression default and a CHECK on the column (MariaDB 10.2+), as the .frm keeps
    // their SQL text; its comment's bytes.
    QByteArray defaultExpression{};
    QByteArray checkExpression{};
    QByteArray comment{};
    // Flag bits the row holds just before this column's own for columns it does not carry
    // (a virtual column keeps its null flag in the row); set only in a stored-row
    // definition (stored_row_definition.h).
    uint8_t nFlagBitsBefore = 0;
};

// The special kinds of record byte 10 that a recreated column keeps.
enum FieldSpecial : uint8_t {
    FieldSpecialAutoIncrement = 15,
    FieldSpecialTimestampDefaultNow = 21,
    FieldSpecialTimestampUpdateNow = 22,
    FieldSpecialTimestampDefaultAndUpdateNow = 23,
};

inline bool IsAutoIncrement(const COLUMNINFO &column) { return column.nSpecial == FieldSpecialAutoIncrement; }
inline bool DefaultsToNow(const COLUMNINFO &column)
{
    return column.nSpecial == FieldSpecialTimestampDefaultNow ||
           column.nSpecial == FieldSpecialTimestampDefaultAndUpdateNow;
}
inline bool UpdatesToNow(const COLUMNINFO &column)
{
    return column.nSpecial == FieldSpecialTimestampUpdateNow ||
           column.nSpecial == FieldSpecialTimestampDefaultAndUpdateNow;
}

// A table-level CHECK constraint: its name and its SQL text as the .frm keeps them.
struct CTableCheck
{
    QByteArray name;
    QByteArray expression;
};

enum GeneratedKind : uint8_t {
    GeneratedNone = 0,
    GeneratedVirtual = 1,
    GeneratedStored = 2,
};

enum FixedBinaryKind : uint8_t {
    FixedBinaryNone = 0,
    FixedBinaryInet6 = 1,
    FixedBinaryUuid = 2,
    // A UUID column of a table made before MariaDB reordered UUIDs only by their version:
    // its values are always stored with their segments reversed.
    FixedBinaryUuidAlwaysSwapped = 3,
    FixedBinaryInet4 = 4,
};

// The geometry subtypes as the field record numbers them.
enum GeometryKind : uint8_t {
    GeometryAny = 0,
    GeometryPoint = 1,
    GeometryLineString = 2,
    GeometryPolygon = 3,
    GeometryMultiPoint = 4,
    GeometryMultiLineString = 5,
    GeometryMultiPolygon = 6,
    GeometryCollection = 7,
};

// True when the column's value has bytes in the row.
inline bool IsStoredInRow(const COLUMNINFO &column) { return column.nGenerated != GeneratedVirtual; }
// True when the column is recreated as a generated column (its expression was read).
inline bool IsRecreatedGenerated(const COLUMNINFO &column)
{
    return column.nGenerated != GeneratedNone && !column.generatedExpression.isEmpty();
}
// True when the recreated table has the column: a virtual column whose expression could
// not be read has neither a value nor a definition to recreate.
inline bool IsRecreated(const COLUMNINFO &column) { return IsStoredInRow(column) || IsRecreatedGenerated(column); }
// True when the column's value goes into the saved rows (a generated column is computed
// again by the server that loads them).
inline bool IsSavedValue(const COLUMNINFO &column) { return IsStoredInRow(column) && !IsRecreatedGenerated(column); }

// One node of the ENUM/SET chain: the value list of one ENUM or SET column.
struct CEnumValueList
{
    QStringList m_arrValues;
    // The same values as bytes, for the decoders (one conversion per definition, not one
    // per cell). Used only while it matches m_arrValues in length; otherwise the decoders
    // convert m_arrValues themselves.
    std::vector<std::string> m_arrValueBytes;
    // What goes between the members of a SET value: a comma in the column's character set
    // (two or four bytes in UCS-2, UTF-16 and UTF-32).
    std::string m_memberSeparator{","};
    CEnumValueList *m_pNext = nullptr;
};

// One table's definition as read from its .frm file: the column names, the columns, the
// nullable count and the ENUM/SET value lists, with the readers that fill them. It is plain
// data (no widget): the preview list shows one, and the saving thread loads its own.
class CTableDefinition
{
public:
    CTableDefinition();
    ~CTableDefinition();
    CTableDefinition(const CTableDefinition &) = delete;
    CTableDefinition &operator=(const CTableDefinition &) = delete;

    QStringList m_arrColumnNames;
    int m_nNullableCount = 0;
    std::list<COLUMNINFO> m_columns;
    // Head of this definition's ENUM/SET chain: one node per ENUM or SET column, in column
    // order (columns whose lists the file shares get a copy each); null when there is none.
    // The nodes belong to the definition.
    CEnumValueList *m_pEnumLists = nullptr;
    // The count of the file's values plus list openings, which bounds an ENUM index.
    int m_nEnumValueCount = 0;
    // The table's default collation number from the .frm header, 0 when unknown.
    int m_nTableCollation = 0;
    // MySQL 5.7 keeps the null flags of its virtual columns after all the others (MariaDB
    // keeps each in column order), and writes STORED where MariaDB writes PERSISTENT.
    bool m_bMySqlGeneratedColumns = false;
    // Flag bits after the last column's own (a stored-row definition's; see nFlagBitsBefore).
    int m_nTrailingFlagBits = 0;
    // The table options of the .frm header (ROW_FORMAT, CHECKSUM, MAX_ROWS, ...).
    CFrmTableOptions m_tableOptions;
    // The table's comment and its CHECK constraints (bytes as the .frm keeps them).
    QByteArray m_tableComment;
    std::vector<CTableCheck> m_tableChecks;
    // The primary key's columns (0-based, into m_columns) in the order of the key's parts,
    // which need not be the columns' order; empty when the .frm did not tell it.
    std::vector<int> m_primaryKeyOrder;
    // Every key of the .frm in its order (the primary key first when there is one), whose
    // parts name fields by 1-based number, that is m_columns index + 1; empty when the key
    // section could not be read.
    std::vector<FrmKey> m_keys;
    // The indexes of the primary key's columns (key flag 2) in the key's own order;
    // columns marked without an order follow in column order.
    std::vector<int> PrimaryKeyColumns() const;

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
    // Takes the hidden hash columns of MariaDB's unique keys on long values (the last
    // columns of the .frm, counted by its key section) out of the definition, keeping their
    // null flags as trailing bits.
    void LeaveOutLongUniqueHashes(const FrmKeySection &keys);
    // Field records matched to the screen entries' (row, name length) keys; the last key is
    // a spare never compared. Returns 1 when a matched record is a cleared one (type 0,
    // length 0), otherwise the offset just after the last record examined.
    int MatchFieldRecords(const unsigned char *area, int nameCount, const std::vector<std::pair<int, int>> &keys,
                          int length, const std::vector<int> &keyFields);
    // Builds the ENUM/SET chain from the bytes from the names text on.
    void ParseEnumSetValues(const unsigned char *area, int length);
    // Replaces the ENUM/SET chain by one node per list, in order (no lists: no chain).
    void SetEnumLists(const std::vector<QStringList> &lists);
    // Replaces the ENUM/SET chain by the one from head on (nodes made with new).
    void TakeEnumChain(CEnumValueList *head) { ReplaceEnumChain(head); }
    // Tells whoever shows the definition (SetColumnsListener) that the names changed.
    void RebuildColumns();
    // The tolerant reader: non-zero when the definition was read.
    int ReadFrmFallback(const QString &frmPath);
    // Field records at fixed 17-byte steps from the first latin1 record at or shortly after
    // area. Returns 1 when no record start is found, otherwise the offset just after the
    // last record read. Bytes before area or from length on read as 0.
    int ParseFieldRecords(const unsigned char *area, int nameCount, int length, const std::vector<int> &keyFields);

    // The names the recreated table's columns get, one per column: each as stored, except
    // that a name no server could have written becomes "Temp_Field<index>" and a repeated
    // one gets "_<index>". The preview's headings show the same names.
    QStringList RecreatedColumnNames() const;
    // The longest column name a server takes.
    static constexpr int kLongestColumnName = 64;

    // Called with the names on every RebuildColumns (from the loading thread).
    void SetColumnsListener(std::function<void(const QStringList &)> listener) { m_columnsListener = std::move(listener); }

private:
    // ReadFrm without the generated-column pass, on the open .frm at frmPath whose primary
    // key has the parts keyFields.
    int ReadFrmColumns(const QString &frmPath, QFile &file, const FrmSections &sections,
                       const std::vector<int> &keyFields);
    // The tolerant reader with the primary key's parts already known (read from the file
    // when null).
    int ReadFrmFallback(const QString &frmPath, const std::vector<int> *knownKeyFields);
    // The names, records and value lists of a file whose sections are packed together:
    // 0 read, 1 not.
    int ReadPackedFields(QFile &file, const FrmSections &sections, const std::vector<int> &keyFields);
    // The names, 11-byte records and value lists of a MySQL 3.23 or 4.0 file
    // (frm_old_layout.cpp): 0 read, 1 not.
    int ReadOldLayoutFields(QFile &file, const FrmSections &sections, const std::vector<int> &keyFields);
    // Frees the ENUM/SET chain and takes the one from head on (made with new).
    void ReplaceEnumChain(CEnumValueList *head);

    // The value-list number (1-based, from the field record) of each ENUM or SET column of
    // the records read last, in column order; columns with equal values share a number.
    std::vector<int> m_valueListIds;
    std::function<void(const QStringList &)> m_columnsListener;
};

// A column name from the .frm's bytes (up to the first zero byte of count): UTF-8 when the
// bytes are UTF-8, latin1 otherwise. *used, when given, gets the number of name bytes.
QString ColumnNameFromBytes(const unsigned char *bytes, int count, int *used = nullptr);
