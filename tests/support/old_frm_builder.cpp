/*
 * Rewrites a classic .frm image into the older layout in one pass over a copy: first the header
 * bytes, then the key section, then the field records. Each stage refuses input the older layout
 * cannot express. The key section is rebuilt at its old size so the offsets after it still hold.
 * The field records shrink, which moves everything after them forward. The result is stored in
 * *old only when every check passes.
 */
#include "support/old_frm_builder.h"

#include "support/failure_text.h"
#include "support/frm_builder.h"

namespace {

const int kRecord = 17;
const int kOldRecord = 11;
const int kKeyHeader = 8;
const int kKeyPart = 9;

// Type codes the old field record can carry; any other code makes the conversion fail.
bool OldType(int type)
{
    switch (type) {
    case 1: case 2: case 3: case 4: case 5: case 7: case 8: case 9: // integers, FLOAT, DOUBLE, TIMESTAMP
    case 11: case 12: case 13: case 14:                               // TIME, DATETIME, YEAR, DATE
    case 247: case 248: case 249: case 250: case 251: case 252:       // ENUM, SET, BLOBs
    case 254:                                                         // CHAR
        return true;
    default:
        return false;
    }
}

} // namespace

bool ConvertClassicToOldLayout(const QByteArray &classic, QByteArray *old, QString *error)
{
    ClassicFrmLayout layout;
    if (!DescribeClassicFrm(classic, &layout))
        return Fail(error, QStringLiteral("not a classic .frm image"));
    QByteArray out = classic;
    out[2] = char(7);
    out[32] = 0;
    for (int i = 51; i < 55; ++i)
        out[i] = 0; // no server version before 5.0

    // Key headers: flags (one byte), key length, part count.
    const qsizetype keyInfo = U16(classic, 6);
    const qsizetype keyLength = U16(classic, 28);
    const int keys = uint8_t(classic[keyInfo]);
    if (keys & 0x80)
        return Fail(error, QStringLiteral("too many keys"));
    QByteArray section = classic.mid(keyInfo, 6);
    qsizetype p = keyInfo + 6;
    for (int k = 0; k < keys; ++k) {
        // A classic key header is 8 bytes: two bytes of flags, the key length, and the part count
        // at offset 4. The old header is 4 bytes with one byte of flags, so flags over 0xFF cannot
        // fit. The 9-byte part records that follow are copied unchanged.
        const uint32_t flags = U16(classic, p);
        if (flags > 0xFF)
            return Fail(error, QStringLiteral("key flags do not fit one byte"));
        const int parts = uint8_t(classic[p + 4]);
        section += char(flags);
        section += classic.mid(p + 2, 2);
        section += char(parts);
        p += kKeyHeader;
        section += classic.mid(p, qsizetype(parts) * kKeyPart);
        p += qsizetype(parts) * kKeyPart;
    }
    // The rest of the section after the last key is copied as is. The rebuilt section is 4 bytes
    // shorter per key, so two keys leave 8 bytes of zero padding up to keyLength. The header's
    // section size is set to the shorter length.
    section += classic.mid(p, keyInfo + keyLength - p);
    out.replace(keyInfo, keyLength, section + QByteArray(keyLength - section.size(), '\0'));
    Put16(out, 28, uint32_t(section.size()));

    // Field records: no type code and no character set; the pack flag says it all.
    const int tableCharset = uint8_t(classic[38]);
    QByteArray records;
    for (int i = 0; i < layout.fieldCount; ++i) {
        const QByteArray r = classic.mid(layout.fieldRecords + qsizetype(i) * kRecord, kRecord);
        const int type = uint8_t(r[13]);
        // The character-set number is split over two record bytes. A text column whose set differs
        // from the table's is accepted only when bit 0 of its pack flag is set.
        const int charset = uint8_t(r[14]) | (uint8_t(r[11]) << 8);
        if (!OldType(type))
            return Fail(error, QStringLiteral("column %1: type %2 is not an old one").arg(i + 1).arg(type));
        const bool text = type == 254 || type == 247 || type == 248 || (type >= 249 && type <= 252);
        const bool binarySort = (U16(r, 8) & 1) != 0;
        if (text && charset != tableCharset && !binarySort)
            return Fail(error, QStringLiteral("column %1: a character set of its own").arg(i + 1));
        const uint32_t length = U16(r, 3);
        // The old record keeps a single length byte, so a CHAR longer than 255 is refused; the
        // BLOB and TEXT codes (249 to 252) store 8 there instead.
        if (type == 254 && length > 255)
            return Fail(error, QStringLiteral("column %1: longer than a length byte holds").arg(i + 1));
        // The 11-byte record keeps bytes 0-2, 5-6, 8-10 and 12 of the 17-byte one, in order, and
        // leaves byte 9 zero. It drops the type code, the character-set bytes and the length's
        // high byte.
        QByteArray o(kOldRecord, '\0');
        o[0] = r[0];
        o[1] = r[1];
        o[2] = r[2];
        o[3] = char(type >= 249 && type <= 252 ? 8 : length & 0xFF);
        o[4] = r[5];
        o[5] = r[6];
        o[6] = r[8];
        o[7] = r[9];
        o[8] = r[10];
        o[10] = r[12];
        records += o;
    }
    // Replacing 17 bytes per field with 11 shortens the image, by 18 bytes for three fields, and
    // moves the names forward.
    out.replace(layout.fieldRecords, qsizetype(layout.fieldCount) * kRecord, records);
    *old = out;
    return true;
}
