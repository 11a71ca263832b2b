// The tolerant .frm reader: when the screen entries do not lead to the field records, the
// names are taken from one of two simpler layouts and the records are read at fixed
// 17-byte steps.
#include "platform/bytes_text.h"
#include "platform/message_box.h"
#include "tablefiles/frm_field_record.h"
#include "tablefiles/table_definition.h"

#include <QFile>

namespace {

const qint64 kFieldCountOffset = 8450;
const qint64 kLayoutByte = 8528;
const qint64 kNamesTextSearch = 8531;
const int kMaxFields = 50;
const int kLatin1 = 8;

inline int ByteAt(const unsigned char *b, qint64 n, qint64 i)
{
    return (i >= 0 && i < n) ? b[i] : 0;
}

// The stored type and length of a record whose type byte the readers do not know: a
// width the decoders can step over when its length says DOUBLE, LONG or FLOAT, else none.
// An old VARCHAR (253) keeps its own code, as the main reader keeps it.
void UnknownType(int type, int length, COLUMNINFO *col)
{
    if (type == MYSQL_TYPE_VAR_STRING) {
        col->nType = type;
        col->nLength = length;
    } else if (length == 8) {
        col->nType = MYSQL_TYPE_DOUBLE;
        col->nLength = length;
    } else if (length == 11) {
        col->nType = MYSQL_TYPE_LONG;
        col->nLength = length;
    } else if (length == 12) {
        col->nType = MYSQL_TYPE_FLOAT;
        col->nLength = length;
    } else {
        col->nType = 0;
        col->nLength = 0;
    }
}

bool IsKnownType(int type)
{
    switch (type) {
    case 1: case 2: case 3: case 4: case 5: case 7: case 8: case 9: case 10: case 11: case 12: case 13: case 14:
    case 15: case 246: case 247: case 248: case 249: case 250: case 251: case 252: case 254:
        return true;
    default:
        return false;
    }
}

// One column from the record whose type byte is at t (record byte 13).
COLUMNINFO ColumnAt(const unsigned char *b, qint64 n, qint64 t, int columnNumber, const std::vector<int> &keyFields)
{
    const int type = ByteAt(b, n, t);
    const int length = ByteAt(b, n, t - 10) | (ByteAt(b, n, t - 9) << 8);
    const uint8_t packHigh = uint8_t(ByteAt(b, n, t - 4));
    const uint8_t packLow = uint8_t(ByteAt(b, n, t - 5));
    COLUMNINFO col;
    if (type == MYSQL_TYPE_NEWDECIMAL) {
        col.nType = type;
        col.nLength = frm::DecimalLength(length, packHigh, frm::IsUnsigned(type, packLow));
    } else if (type == MYSQL_TYPE_DATE) {
        col.nType = MYSQL_TYPE_NEWDATE;
        col.nLength = length;
    } else if (IsKnownType(type)) {
        col.nType = type;
        col.nLength = length;
    } else {
        UnknownType(type, length, &col);
    }
    col.nKeyFlag = frm::KeyFlag(packHigh, columnNumber, keyFields);
    col.bUnsigned = frm::IsUnsigned(col.nType, packLow);
    col.nCharset = frm::Charset(uint8_t(ByteAt(b, n, t - 2)), uint8_t(ByteAt(b, n, t + 1)));
    return col;
}

} // namespace

int CTableListCtrl::ParseFieldRecords(const unsigned char *area, int nameCount, int length,
                                      const std::vector<int> &keyFields)
{
    m_nNullableCount = 0;
    m_columns.clear();
    m_valueListIds.clear();
    // The type byte sits just before the character-set byte (8, latin1) of a record. It is
    // never 0 there, while the pack flag of an ENUM or SET field (byte 8 of its record) is
    // also 8, with the zero high byte of the field's position before it.
    int t = -1;
    for (int i = 4; i <= 15; ++i) {
        if (i + 1 < length && area[i + 1] == kLatin1 && area[i] != 0) {
            t = i;
            break;
        }
    }
    if (t < 0)
        return 1;
    int c = 1;
    while (nameCount > 0 && t < length) {
        const COLUMNINFO col = ColumnAt(area, length, t, c, keyFields);
        if (col.nKeyFlag == 0)
            ++m_nNullableCount;
        if (col.nType == MYSQL_TYPE_ENUM || col.nType == MYSQL_TYPE_SET)
            m_valueListIds.push_back(ByteAt(area, length, t - 1));
        m_columns.push_back(col);
        ++c;
        --nameCount;
        t += frm::kFieldRecordSize;
    }
    return t - 13;
}

int CTableListCtrl::ReadFrmFallback(const QString &frmPath)
{
    m_columns.clear();
    m_valueListIds.clear();
    QFile file(frmPath);
    if (!file.open(QIODevice::ReadOnly)) {
        ShowMessageBox(QStringLiteral("Recovery Not Possible"));
        return 0;
    }
    std::vector<int> keyFields;
    ReadPrimaryKeyFields(file, &keyFields);
    file.seek(0);
    const QByteArray whole = file.readAll();
    file.close();
    const unsigned char *f = reinterpret_cast<const unsigned char *>(whole.constData());
    const qint64 size = whole.size();

    const int fieldCount = size >= kFieldCountOffset + 2 ? (f[kFieldCountOffset] | (f[kFieldCountOffset + 1] << 8)) : 0;
    if (fieldCount == 0 || fieldCount < m_arrColumnNames.size() || fieldCount > kMaxFields) {
        if (fieldCount < m_arrColumnNames.size())
            m_arrColumnNames.clear();
        ShowMessageBox(QStringLiteral("Recovery Not Possible"));
        return 0;
    }

    if (ByteAt(f, size, kLayoutByte) == 0 && ByteAt(f, size, kLayoutByte + 1) != 0) {
        // Layout A: length byte, name with its zero byte, two more bytes; repeated.
        m_arrColumnNames.clear();
        qint64 p = kLayoutByte + 1;
        for (int i = 0; i < fieldCount; ++i) {
            int n = ByteAt(f, size, p);
            qint64 nameStart = p + 1;
            if (n >= 0x41) {
                n = ByteAt(f, size, p - 1);
                nameStart = p;
            }
            if (nameStart >= size)
                break;
            m_arrColumnNames << BytesToString(f + nameStart, int(std::min<qint64>(n, size - nameStart)));
            p = nameStart + n + 2;
        }
        const qint64 from = std::min<qint64>(std::max<qint64>(p - 3, 0), size);
        const int end = ParseFieldRecords(f + from, int(m_arrColumnNames.size()), int(size - from), keyFields);
        if (end == 1)
            return 0;
        const qint64 after = std::min<qint64>(from + end, size);
        ParseEnumSetValues(f + after, int(size - after));
        return 1;
    }

    // Layout B: the names text (0xFF name 0xFF ...) with the records just before it.
    m_arrColumnNames.clear();
    qint64 open = kNamesTextSearch;
    while (open < size && f[open] != 0xFF)
        ++open;
    const qint64 first = open + 1; // f: the first name's start
    qint64 p = first;
    int unnamed = 0;
    for (int i = 0; i < fieldCount; ++i) {
        qint64 end = p;
        while (end < size && f[end] != 0xFF)
            ++end;
        QString name;
        for (qint64 k = p; k < end; ++k)
            name += QChar(char16_t(f[k]));
        if (name.isEmpty())
            name = QStringLiteral("RecoveredColumn%1").arg(unnamed++);
        m_arrColumnNames << name;
        p = end < size ? end + 1 : end;
    }
    m_nNullableCount = 0;
    m_valueListIds.clear();
    bool hasValueLists = false;
    for (int j = 0; j < fieldCount; ++j) {
        const qint64 recordStart = first - 1 - qint64(frm::kFieldRecordSize) * (fieldCount - j);
        const qint64 t = recordStart + 13;
        const int type = ByteAt(f, size, t);
        if (type == MYSQL_TYPE_ENUM || type == MYSQL_TYPE_SET) {
            hasValueLists = true;
            m_valueListIds.push_back(ByteAt(f, size, t - 1));
        }
        COLUMNINFO col = ColumnAt(f, size, t, j + 1, keyFields);
        if (col.nKeyFlag == 0)
            ++m_nNullableCount;
        m_columns.push_back(col);
    }
    if (hasValueLists) {
        const qint64 from = std::min<qint64>(first - 1, size);
        ParseEnumSetValues(f + from, int(size - from));
    }
    return 1;
}
