/*
 * Patches an existing .frm so that chosen temporal columns of MySQL 5.6's format carry their older
 * type codes. It finds the form information and field records from header offsets, then looks up
 * each column by name. It checks that both formats take the same bytes for the column's fraction
 * digits, then sets the type byte and pack flag in memory. The file is written once at the end, so
 * a refused column leaves it untouched.
 */
#include "support/old_temporal_columns.h"

#include "support/failure_text.h"
#include "support/file_bytes.h"

#include <array>

namespace {

const int kFormInfoSize = 288;
const int kFieldRecordSize = 17;

// Bytes of a value by fraction digits, in MySQL 5.6's format and in MariaDB's own.
int NewFormatBytes(int type, int digits)
{
    // Two fraction digits per byte, rounded up: DATETIME(3) takes 5 + 2 = 7 bytes.
    const int fraction = (digits + 1) / 2;
    return type == 19 ? 3 + fraction : type == 18 ? 5 + fraction : 4 + fraction;
}

int OldFormatBytes(int type, int digits)
{
    // Indexed by fraction digits 0 to 6; the caller checks that range first. DATETIME(3) gives 7
    // here as well, so it converts. DATETIME(0) gives 8 against 5 and is refused.
    static const std::array<int, 7> time{{3, 4, 4, 5, 5, 5, 6}}, dateTime{{8, 6, 6, 7, 7, 7, 8}},
        secondPart{{0, 1, 1, 2, 2, 3, 3}};
    return type == 19 ? time[size_t(digits)] : type == 18 ? dateTime[size_t(digits)] : 4 + secondPart[size_t(digits)];
}

} // namespace

bool SwitchToOldTemporalFormat(const QString &frmPath, const QStringList &columns, QString *error)
{
    QByteArray frm = ReadFileBytes(frmPath);
    if (frm.size() < 64 + 8 || uint8_t(frm[0]) != 0xFE || uint8_t(frm[1]) != 0x01)
        return Fail(error, frmPath + ": not a table .frm");
    // The form information's position is a 4-byte value stored past the 64-byte header plus the
    // length read at offset 4.
    const uint32_t formPos = U32(frm, 64 + U16(frm, 4));
    if (formPos + kFormInfoSize > uint32_t(frm.size()))
        return Fail(error, frmPath + ": form information outside the file");
    const uint32_t fields = U16(frm, formPos + 258);
    const uint32_t fieldPos = formPos + kFormInfoSize + U16(frm, formPos + 260);
    const uint32_t namesPos = fieldPos + fields * kFieldRecordSize;
    if (namesPos + U16(frm, formPos + 268) > uint32_t(frm.size()))
        return Fail(error, frmPath + ": field section outside the file");
    // Names are separated by 0xFF after one leading byte. The split can give more pieces than
    // there are fields, so a match must also fall below the field count.
    const QList<QByteArray> names = frm.mid(namesPos + 1, U16(frm, formPos + 268)).split(char(0xFF));
    for (const QString &column : columns) {
        const qsizetype field = names.indexOf(column.toUtf8());
        if (field < 0 || field >= qsizetype(fields))
            return Fail(error, column + ": no such column");
        const qsizetype record = fieldPos + field * kFieldRecordSize;
        const int type = uint8_t(frm[record + 13]);
        const int length = int(U16(frm, record + 3));
        // The old code of each type: TIME2 19 -> 11, DATETIME2 18 -> 12, TIMESTAMP2 17 -> 7.
        const int oldType = type == 19 ? 11 : type == 18 ? 12 : type == 17 ? 7 : 0;
        if (oldType == 0)
            return Fail(error, column + ": not a temporal column of MySQL 5.6's format");
        // The digits come from the display length. TIME is 10 characters plus a point and the
        // fraction, so TIME(3) has 14. DATETIME and TIMESTAMP are 19 plus the same, so 23 gives 3.
        const int digits = type == 19 ? (length > 10 ? length - 11 : 0) : (length > 19 ? length - 20 : 0);
        if (digits > 6 || NewFormatBytes(type, digits) != OldFormatBytes(type, digits))
            return Fail(error, column + ": the two formats take different bytes");
        // The pack flag carries the type code above its three low bits.
        frm[record + 8] = char((uint8_t(frm[record + 8]) & 0x07) | (oldType << 3));
        frm[record + 13] = char(oldType);
    }
    if (!WriteFileBytes(frmPath, frm))
        return Fail(error, frmPath + ": cannot be written");
    return true;
}
