// The tolerant .frm reader: when the screen entries do not lead to the field records, the
// names are taken from one of two simpler layouts and the records are read at fixed
// 17-byte steps.
#include "platform/byte_order.h"
#include "platform/bytes_text.h"
#include "platform/message_box.h"
#include "tablefiles/definition/frm_field_record.h"
#include "tablefiles/definition/frm_sections.h"
#include "tablefiles/definition/table_definition.h"

#include <QFile>

namespace {

using byte_order::Byte;

// Offsets inside the form information of a file with screen entries: the byte that chooses
// the names layout (the first name entry's), and where the search for the names text begins.
using frm::kFieldCount;
const qint64 kLayoutByte = frm::kFirstNameEntry;
const qint64 kNamesTextSearch = 339;
const int kMaxFields = 50;
const int kLatin1 = 8;

// One column from the record whose type byte is at t (record byte 13). The old DATE code
// becomes the newer one.
COLUMNINFO ColumnAt(const unsigned char *b, qint64 n, qint64 t, int columnNumber, const std::vector<int> &keyFields)
{
    COLUMNINFO col = frm::ColumnFromRecord(b, n, t - 13, columnNumber, keyFields);
    if (col.nType == MYSQL_TYPE_DATE)
        col.nType = MYSQL_TYPE_NEWDATE;
    return col;
}

} // namespace

int CTableDefinition::ParseFieldRecords(const unsigned char *area, int nameCount, int length,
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
            m_valueListIds.push_back(int(Byte(area, length, t - 1)));
        m_columns.push_back(col);
        ++c;
        --nameCount;
        t += frm::kFieldRecordSize;
    }
    return t - 13;
}

int CTableDefinition::ReadFrmFallback(const QString &frmPath)
{
    return ReadFrmFallback(frmPath, nullptr);
}

int CTableDefinition::ReadFrmFallback(const QString &frmPath, const std::vector<int> *knownKeyFields)
{
    m_columns.clear();
    m_valueListIds.clear();
    QFile file(frmPath);
    if (!file.open(QIODevice::ReadOnly)) {
        ShowMessageBox(QStringLiteral("Recovery Not Possible"));
        return 0;
    }
    std::vector<int> keyFields;
    if (knownKeyFields)
        keyFields = *knownKeyFields;
    else
        ReadPrimaryKeyFields(file, &keyFields);
    file.seek(0);
    const QByteArray whole = file.readAll();
    file.close();
    const unsigned char *f = reinterpret_cast<const unsigned char *>(whole.constData());
    const qint64 size = whole.size();

    // The counts and names where the header places the form information (8192 when it
    // does not say).
    const FrmSections sections = LocateFrmSections(f, size);
    const qint64 form = sections.formInfo;
    const int fieldCount = int(byte_order::Le16(f, size, form + kFieldCount));
    if (fieldCount == 0 || fieldCount < m_arrColumnNames.size() || fieldCount > kMaxFields) {
        if (fieldCount < m_arrColumnNames.size())
            m_arrColumnNames.clear();
        ShowMessageBox(QStringLiteral("Recovery Not Possible"));
        return 0;
    }

    const qint64 layoutByte = form + kLayoutByte;
    if (!sections.packed && Byte(f, size, layoutByte) == 0 && Byte(f, size, layoutByte + 1) != 0) {
        // Layout A: length byte, name with its zero byte, two more bytes; repeated.
        m_arrColumnNames.clear();
        qint64 p = layoutByte + 1;
        for (int i = 0; i < fieldCount; ++i) {
            int n = int(Byte(f, size, p));
            qint64 nameStart = p + 1;
            if (n >= 0x41) {
                n = int(Byte(f, size, p - 1));
                nameStart = p;
            }
            if (nameStart >= size)
                break;
            m_arrColumnNames << ColumnNameFromBytes(f + nameStart, int(std::min<qint64>(n, size - nameStart)));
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

    // Layout B: the names text (0xFF name 0xFF ...) with the records just before it. A
    // packed file's names text starts where its header places it; in others it follows
    // the screen entries.
    m_arrColumnNames.clear();
    qint64 open = sections.packed ? sections.namesText : form + kNamesTextSearch;
    while (open < size && f[open] != 0xFF)
        ++open;
    const qint64 first = open + 1; // f: the first name's start
    qint64 p = first;
    int unnamed = 0;
    for (int i = 0; i < fieldCount; ++i) {
        qint64 end = p;
        while (end < size && f[end] != 0xFF)
            ++end;
        QString name = ColumnNameFromBytes(f + p, int(end - p));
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
        const int type = int(Byte(f, size, t));
        if (type == MYSQL_TYPE_ENUM || type == MYSQL_TYPE_SET) {
            hasValueLists = true;
            m_valueListIds.push_back(int(Byte(f, size, t - 1)));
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
