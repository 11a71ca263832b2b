/*
 * Marks generated columns and records expression defaults, column checks and table checks from the
 * expressions section that LocateFieldSections places. A .frm of version 11 or later holds typed
 * entries, each naming its field. An older file holds one entry per generated column in field
 * order, read in MySQL 5.7 form or in older MariaDB form by the server version in header bytes
 * 51-54. Nothing changes when the section is absent or the file's field count disagrees with the
 * definition.
 */
#include "tablefiles/definition/frm_generated_columns.h"

#include "platform/byte_order.h"
#include "tablefiles/definition/frm_field_record.h"
#include "tablefiles/definition/frm_sections.h"
#include "tablefiles/definition/table_definition.h"

#include <vector>

namespace {

using byte_order::Byte;
using byte_order::Le16;
using byte_order::Le32;

constexpr int64_t kRecordSize = frm::kFieldRecordSize;
// The kinds of a MariaDB 10.2+ expression entry.
const int kExpressionVirtual = 0;
const int kExpressionStored = 1;
const int kExpressionDefault = 2;
const int kExpressionColumnCheck = 3;
const int kExpressionTableCheck = 4;
const int kFirstExpressionsVersion = 11; // .frm version byte of MariaDB 10.2 on
const int64_t kExpressionsHead = 16;
const int64_t kEntryHead = 6;
const uint32_t kMySql57 = 50700;
const uint32_t kMariaDb10 = 100000;
const uint32_t kMySql56 = 50600;
const int kMariaDbVirtualType = 245;
const uint8_t kMySqlGeneratedFlag = 0x80;

QByteArray Text(const unsigned char *b, int64_t from, int64_t length)
{
    return QByteArray(reinterpret_cast<const char *>(b + from), qsizetype(length));
}

} // namespace

void ReadGeneratedColumns(const unsigned char *b, int64_t n, CTableDefinition &definition)
{
    if (n < 64)
        return;
    const FrmFieldSections sections = LocateFieldSections(b, n);
    const int64_t fields = sections.fieldCount;
    if (!sections.read || sections.expressionsLength == 0 || fields != int64_t(definition.m_columns.size()))
        return;
    const int64_t records = sections.records;
    const int64_t start = sections.expressions;
    const int64_t end = start + sections.expressionsLength;

    std::vector<COLUMNINFO *> columns;
    for (COLUMNINFO &c : definition.m_columns)
        columns.push_back(&c);
    const int frmVersion = int(Byte(b, n, 2));
    const uint32_t serverVersion = Le32(b, n, 51);

    if (frmVersion >= kFirstExpressionsVersion) {
        // Entries start after a 16-byte head. Each has a 6-byte head: the kind, the field number
        // (bytes 1-2), the text length (bytes 3-4) and, in byte 5, the length of a name between
        // the head and the text; only a table check keeps that name.
        for (int64_t p = start + kExpressionsHead; p + kEntryHead <= end;) {
            const int kind = int(Byte(b, n, p));
            const int64_t field = Le16(b, n, p + 1);
            const int64_t length = Le16(b, n, p + 3);
            const int64_t text = p + kEntryHead + Byte(b, n, p + 5);
            // An entry that overruns the section ends the walk, and entries already read stay
            // applied.
            if (text + length > end)
                break;
            // A field number beyond the columns is skipped, and the walk still steps past its
            // text.
            if ((kind == kExpressionVirtual || kind == kExpressionStored) && field < fields) {
                columns[size_t(field)]->nGenerated = kind == kExpressionVirtual ? GeneratedVirtual : GeneratedStored;
                columns[size_t(field)]->generatedExpression = Text(b, text, length);
            } else if (kind == kExpressionDefault && field < fields) {
                columns[size_t(field)]->defaultExpression = Text(b, text, length);
            } else if (kind == kExpressionColumnCheck && field < fields) {
                columns[size_t(field)]->checkExpression = Text(b, text, length);
            } else if (kind == kExpressionTableCheck) {
                definition.m_tableChecks.push_back({Text(b, p + kEntryHead, text - p - kEntryHead), Text(b, text, length)});
            }
            p = text + length;
        }
        return;
    }

    // MySQL 5.7 and later mark a generated field in record byte 10; servers below 50600 and
    // MariaDB 10 use type code 245 instead. Versions 50600 to 50699 match neither, so their
    // section changes nothing.
    const bool mySql = serverVersion >= kMySql57 && serverVersion < kMariaDb10;
    const bool oldMariaDb = serverVersion < kMySql56 || serverVersion >= kMariaDb10;
    int64_t p = start;
    for (int64_t i = 0; i < fields && p < end; ++i) {
        const int64_t record = records + kRecordSize * i;
        if (mySql && (Byte(b, n, record + 10) & kMySqlGeneratedFlag)) {
            const int64_t length = Le16(b, n, p + 1);
            // Byte 0 must be 1, bytes 1-2 give the expression's length, and byte 3 is nonzero for
            // STORED. A malformed entry stops the reading and leaves earlier columns marked.
            if (Byte(b, n, p) != 1 || length == 0 || p + 4 + length > end)
                return;
            columns[size_t(i)]->nGenerated = Byte(b, n, p + 3) ? GeneratedStored : GeneratedVirtual;
            columns[size_t(i)]->generatedExpression = Text(b, p + 4, length);
            definition.m_bMySqlGeneratedColumns = true;
            p += 4 + length;
        } else if (oldMariaDb && int(Byte(b, n, record + 13)) == kMariaDbVirtualType) {
            // Record byte 12 is the whole entry's length. Entry byte 0 is its form (form 2 has a
            // fourth head byte), byte 1 is the real type code, and bit 0 of byte 2 means STORED.
            const int64_t entry = Byte(b, n, record + 12);
            const int form = int(Byte(b, n, p));
            const int64_t head = form == 2 ? 4 : 3;
            if ((form != 1 && form != 2) || entry <= head || p + entry > end)
                return;
            // The record read as one of the real type (its length, decimals and sign are
            // the real column's).
            unsigned char real[kRecordSize];
            for (int64_t k = 0; k < kRecordSize; ++k)
                real[k] = static_cast<unsigned char>(Byte(b, n, record + k));
            real[13] = static_cast<unsigned char>(Byte(b, n, p + 1));
            COLUMNINFO &c = *columns[size_t(i)];
            // The re-read passes no key fields and would give a key member flag 1, so the earlier
            // flag is put back.
            const uint8_t keyFlag = c.nKeyFlag;
            c = frm::ColumnFromRecord(real, kRecordSize, 0, int(i) + 1, {});
            c.nKeyFlag = keyFlag;
            c.nGenerated = (Byte(b, n, p + 2) & 1) ? GeneratedStored : GeneratedVirtual;
            c.generatedExpression = Text(b, p + head, entry - head);
            p += entry;
        }
    }
}

void ReadGeneratedColumns(const QString &frmPath, CTableDefinition &definition)
{
    const QByteArray bytes = ReadWholeFrm(frmPath);
    ReadGeneratedColumns(reinterpret_cast<const unsigned char *>(bytes.constData()), bytes.size(), definition);
}
