/*
 * Rewrites a server-made table definition image into the classic layout. ConvertFrmToClassic finds
 * the input's key section, default record, extra segment, form information, field records and
 * names text from offsets in its header. It rebuilds the screens and the extra segment, then lays
 * all sections out again at 4096-byte steps. BuildClassicFrmFromServer converts the server's file
 * for a table, and BuildClassicFrmFromColumns first creates that table. DescribeClassicFrm reads
 * the section offsets back so tests can damage one, and the converter's output parses again as its
 * own input.
 */
#include "support/frm_builder.h"

#include "support/failure_text.h"
#include "support/test_env.h"

#include <QFile>
#include <algorithm>

namespace {

// The block size the classic placement rounds to; the key section starts one block in.
const int kIoSize = 4096;
const int kFormInfoSize = 288;
const int kFieldRecordSize = 17;
// Per key, the space the classic writer reserves: header 8, 16 key parts of 9, a name of
// 64 three-byte characters and its separator.
const int kKeyReserve = 8 + 16 * 9 + 192 + 1;
// The version the classic files claim (5.5.52): the server reads them as a 5.5 file.
const uint32_t kClassicVersion = 50552;

// Rounds strictly past x to a multiple of 4096: 0 gives 4096, 4096 gives 8192, 5000 gives 8192.
int NextIoSize(int x) { return (x / kIoSize + 1) * kIoSize; }

} // namespace

bool ConvertFrmToClassic(const QByteArray &frm, QByteArray *classic, QString *error)
{
    const qsizetype size = frm.size();
    // Anything shorter than 72 bytes or not starting 0xFE 0x01 is refused before any offset is
    // read.
    if (size < 64 + 8 || uint8_t(frm[0]) != 0xFE || uint8_t(frm[1]) != 0x01)
        return Fail(error, QStringLiteral("not a table .frm image"));

    // Sections of the input, wherever its writer put them.
    const uint32_t extra2Length = U16(frm, 4);
    // The form position is stored right after the extra2 block, whose length is the 16-bit value
    // at 4; this check keeps that 4-byte read inside the image.
    if (64 + extra2Length + 4 > size)
        return Fail(error, QStringLiteral("truncated header"));
    const uint32_t formPos = U32(frm, 64 + extra2Length);
    const uint32_t keyPos = U16(frm, 6);
    // 0xFFFF at 14 means the key buffer length is read as 32 bits from 47; the header written
    // below keeps the same rule.
    const uint32_t keyBuffLength = U16(frm, 14) == 0xFFFF ? U32(frm, 47) : U16(frm, 14);
    const uint32_t keyInfoLength = U16(frm, 28);
    const uint32_t recLength = U16(frm, 16);
    // The default record follows the whole key buffer, not just the key information in use.
    const uint32_t recordPos = keyPos + keyBuffLength;
    const uint32_t extraSize = U32(frm, 55);
    if (formPos + kFormInfoSize > size || keyPos + keyInfoLength > size || recordPos + recLength + extraSize > size)
        return Fail(error, QStringLiteral("section outside the file"));

    const uint32_t fields = U16(frm, formPos + 258);
    const uint32_t infoLength = U16(frm, formPos + 260);
    const uint32_t nLength = U16(frm, formPos + 268);
    const uint32_t intLength = U16(frm, formPos + 274);
    const uint32_t comLength = U16(frm, formPos + 284);
    const uint32_t vcolLength = U16(frm, formPos + 286);
    if (vcolLength != 0)
        return Fail(error, QStringLiteral("virtual columns or expression defaults are not carried"));
    // The input's screens block (infoLength bytes) is skipped here because the screens are rebuilt
    // below.
    const uint32_t fieldPos = formPos + kFormInfoSize + infoLength;
    const uint32_t namesPos = fieldPos + fields * kFieldRecordSize;
    // Names, interval and comment texts are carried as one unchanged tail.
    const uint32_t tailLength = nLength + intLength + comLength;
    // Zero fields is refused too, since the screen builder needs a first field to open a screen.
    if (fields == 0 || namesPos + tailLength > size)
        return Fail(error, QStringLiteral("field section outside the file"));

    // Field names from the names text (0xFF name 0xFF name ... 0xFF 0).
    QList<QByteArray> names;
    {
        // Skips the opening 0xFF; each name ends at the next 0xFF, which must fall inside the
        // nLength bytes of names text.
        qsizetype p = namesPos + 1;
        for (uint32_t i = 0; i < fields; ++i) {
            const qsizetype end = frm.indexOf(char(0xFF), p);
            if (end < 0 || end >= qsizetype(namesPos + nLength))
                return Fail(error, QStringLiteral("names text damaged"));
            names << frm.mid(p, end - p);
            p = end + 1;
        }
    }

    // Keys: count from the key section's first bytes.
    uint32_t keys = 0;
    if (keyInfoLength >= 6) {
        const uint8_t k0 = uint8_t(frm[keyPos]);
        // One byte holds counts up to 127; with its top bit set, the next byte supplies the higher
        // bits: 0x81 0x02 gives 2 << 7 | 1 = 257.
        keys = (k0 & 0x80) ? ((uint32_t(uint8_t(frm[keyPos + 1])) << 7) | (k0 & 0x7F)) : k0;
    }

    // Extra segment: connect string, engine name, then an empty partition entry.
    QByteArray extra;
    {
        qsizetype p = recordPos + recLength;
        const qsizetype end = p + extraSize;
        // With an extra segment under two bytes, the result still gets an empty connect string and
        // engine MyISAM.
        QByteArray connect, engine("MyISAM");
        if (extraSize >= 2) {
            const uint32_t len = U16(frm, p);
            if (p + 2 + len > end)
                return Fail(error, QStringLiteral("extra segment damaged"));
            connect = frm.mid(p + 2, len);
            p += 2 + len;
            // The engine name is read only when more than two bytes remain after the connect
            // string.
            if (p + 2 < end) {
                const uint32_t elen = U16(frm, p);
                if (p + 2 + elen > end)
                    return Fail(error, QStringLiteral("extra segment damaged"));
                engine = frm.mid(p + 2, elen);
                p += 2 + elen;
            }
            if (p + 5 < end && U32(frm, p) != 0)
                return Fail(error, QStringLiteral("partitioned tables are not carried"));
        }
        // Rebuilt as connect length and text, engine length and text, then six zero bytes; no
        // connect string and MyISAM give 2 + 0 + 2 + 6 + 6 = 16 bytes.
        extra.resize(2);
        Put16(extra, 0, uint32_t(connect.size()));
        extra += connect;
        QByteArray elen(2, '\0');
        Put16(elen, 0, uint32_t(engine.size()));
        extra += elen + engine;
        extra += QByteArray(6, '\0');
    }

    // Screens: 19 fields per screen (rows 4 to 22), each screen a 48-byte header, then one
    // entry per field: row, 0, name length + 1, the name and its zero byte.
    QByteArray screens;
    std::vector<uint8_t> rows(fields), cols(fields);
    {
        const int startRow = 4, endRow = 22, fieldsOnScreen = endRow + 1 - startRow;
        // Starting at endRow makes the first field open a screen; field k of a screen then sits on
        // row 4 + k, so the 20th finds row 22 used and opens the next.
        int row = endRow;
        qsizetype screenStart = -1;
        for (uint32_t i = 0; i < fields; ++i) {
            if (row++ == endRow) {
                if (i) {
                    // Closes a full screen: its first two bytes get its byte length, then 20 and
                    // 19.
                    Put16(screens, screenStart, uint32_t(screens.size() - screenStart));
                    screens[screenStart + 2] = char(fieldsOnScreen + 1);
                    screens[screenStart + 3] = char(fieldsOnScreen);
                }
                row = startRow;
                screenStart = screens.size();
                // The 48-byte screen header: four bytes filled on closing, three layout bytes, 40
                // spaces and a zero byte.
                screens += QByteArray(4, '\0');
                screens += char(startRow - 2);
                screens += char(80 >> 2);
                screens += char((80 >> 1) + 1);
                screens += QByteArray(40, ' ');
                screens += '\0';
            }
            // Names are cut to 77 bytes, so the column value (length + 1) stays at most 78.
            const QByteArray name = names[i].left(77);
            screens += char(row);
            screens += '\0';
            screens += char(name.size() + 1);
            screens += name;
            screens += '\0';
            rows[i] = uint8_t(row);
            cols[i] = uint8_t(name.size() + 1);
        }
        // The last screen's counts come from the final row: three fields end on row 6, giving 4
        // and 3.
        Put16(screens, screenStart, uint32_t(screens.size() - screenStart));
        screens[screenStart + 2] = char(row - startRow + 2);
        screens[screenStart + 3] = char(row - startRow + 1);
    }

    // Field records: as read, with the screen position of each field in bytes 0 to 2.
    QByteArray records = frm.mid(fieldPos, fields * kFieldRecordSize);
    for (uint32_t i = 0; i < fields; ++i) {
        char *r = records.data() + i * kFieldRecordSize;
        const uint32_t length = U16(records, i * kFieldRecordSize + 3);
        r[0] = char(rows[i]);
        r[1] = char(cols[i]);
        // The shown length is capped to what fits after the name: a 40-byte name (column 41) and
        // length 100 give 80 - 42 = 38.
        r[2] = char(std::min<uint32_t>(length, 80 - (cols[i] + 1)));
    }

    // Form information.
    QByteArray formInfo = frm.mid(formPos, kFormInfoSize);
    // The rebuilt extra segment carries no long comment, so the 0xFF marker and the 60 bytes after
    // it are zeroed.
    if (uint8_t(formInfo[46]) == 0xFF) { // a long table comment lives in the extra segment
        formInfo[46] = 0;
        std::fill(formInfo.begin() + 47, formInfo.begin() + 47 + 60, '\0');
    }
    const uint32_t formLength = kFormInfoSize + uint32_t(screens.size()) + uint32_t(records.size()) + tailLength;
    // Adds 1000 to formLength and rounds up: 3000 gives 4096.
    const int maxLength = NextIoSize(int(formLength) + 1000);
    Put16(formInfo, 0, formLength);
    Put16(formInfo, 2, uint32_t(maxLength));
    // One screen per 19 fields: 19 fields give 1, 20 give 2.
    formInfo[256] = char((fields - 1) / 19 + 1);
    formInfo[257] = 0;
    // The new screens length replaces infoLength, so readers find the field records right after
    // the rebuilt screens.
    Put16(formInfo, 260, uint32_t(screens.size()));
    Put16(formInfo, 278, 80);
    Put16(formInfo, 280, 22);

    // The classic placement.
    const uint32_t classicKeyBuff = std::max<uint32_t>(keys * kKeyReserve + 16, keyInfoLength);
    const uint32_t classicRecordPos = kIoSize + classicKeyBuff;
    // Next 4096 boundary past record and extra segment: one key, a 100-byte record and 16-byte
    // extra give 4096 + 361 + 100 + 16 = 4573, so 8192.
    const int classicFormPos = NextIoSize(int(classicRecordPos + recLength + extra.size()));

    // Zero-filled up to the form information, so the replace calls below overwrite in place
    // without changing the size.
    QByteArray out(classicFormPos, '\0');
    // Header.
    out[0] = char(0xFE);
    out[1] = 0x01;
    bool hasVarchar = false;
    for (uint32_t i = 0; i < fields; ++i)
        hasVarchar |= uint8_t(records[i * kFieldRecordSize + 13]) == 15;
    // Type 15 at byte 13 of any field record (the server check lists it for varchar) makes this
    // byte 10 rather than 9.
    out[2] = char(hasVarchar ? 10 : 9);
    out[3] = frm[3];
    // An extra2 length of 3 covers the form name entry at 64, so readers take the form position
    // from 67, as this converter reads its own input.
    Put16(out, 4, 3);
    Put16(out, 6, kIoSize);
    Put16(out, 8, 1);
    Put32(out, 10, uint32_t(classicFormPos + maxLength));
    // Key buffers of 0xFFFF bytes or more store 0xFFFF here and the real length at 47.
    Put16(out, 14, classicKeyBuff < 0xFFFF ? classicKeyBuff : 0xFFFF);
    Put16(out, 16, recLength);
    for (int i = 18; i < 26; ++i) // max and min rows
        out[i] = frm[i];
    out[26] = frm[26];
    out[27] = 2;
    Put16(out, 28, keyInfoLength);
    out[30] = frm[30];
    out[31] = frm[31];
    out[32] = 0;
    out[33] = 5;
    for (int i = 34; i < 42; ++i) // average row length, charset, options, row type, charset high
        out[i] = frm[i];
    Put32(out, 47, classicKeyBuff);
    Put32(out, 51, kClassicVersion);
    Put32(out, 55, uint32_t(extra.size()));
    out[62] = frm[62];
    out[63] = frm[63];
    // The one form name entry ("//") and where its form information starts.
    out[64] = '/';
    out[65] = '/';
    out[66] = '\0';
    Put32(out, 67, uint32_t(classicFormPos));
    // Keys, default record, extra segment.
    out.replace(kIoSize, keyInfoLength, frm.mid(keyPos, keyInfoLength));
    out.replace(classicRecordPos, recLength, frm.mid(recordPos, recLength));
    out.replace(classicRecordPos + recLength, extra.size(), extra);
    // Form information and what follows it.
    out += formInfo;
    out += screens;
    out += records;
    out += frm.mid(namesPos, tailLength);
    *classic = out;
    return true;
}

bool DescribeClassicFrm(const QByteArray &classic, ClassicFrmLayout *layout)
{
    if (classic.size() < 8544 || uint8_t(classic[0]) != 0xFE)
        return false;
    const uint32_t formPos = U32(classic, 67);
    if (formPos + kFormInfoSize > uint32_t(classic.size()))
        return false;
    ClassicFrmLayout l;
    l.formInfo = int(formPos);
    l.screenCount = int(uint8_t(classic[formPos + 256]));
    l.fieldCount = int(U16(classic, formPos + 258));
    // Later offsets follow the converter's order: first name entry after the 48-byte first screen
    // header, records after the whole screens block, names text after the records, value lists
    // after nLength bytes.
    l.namesBlock = int(formPos) + kFormInfoSize + 48;
    l.fieldRecords = int(formPos) + kFormInfoSize + int(U16(classic, formPos + 260));
    l.namesText = l.fieldRecords + l.fieldCount * kFieldRecordSize;
    l.valueLists = l.namesText + int(U16(classic, formPos + 268));
    *layout = l;
    return true;
}

namespace {

// The server's file name for a table name: letters, digits and '_' as they are, other
// ASCII characters as '@' and four hexadecimal digits.
QString ServerFileName(const QString &name)
{
    QString out;
    for (QChar ch : name) {
        const char16_t u = ch.unicode();
        // Any other character, non-ASCII included, takes the four-hex-digit form: t-1 becomes
        // t@002d1.
        if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_')
            out += ch;
        else
            out += QStringLiteral("@%1").arg(int(u), 4, 16, QLatin1Char('0'));
    }
    return out;
}

} // namespace

bool BuildClassicFrmFromServer(const TestServer &server, const QString &db, const QString &table,
                               const QString &outPath, QString *error)
{
    const QString source =
        server.dataDir + QLatin1Char('/') + db + QLatin1Char('/') + ServerFileName(table) + QStringLiteral(".frm");
    const QByteArray frm = ReadFileBytes(source);
    // An empty file is reported as unreadable, like a missing one.
    if (frm.isEmpty())
        return Fail(error, QStringLiteral("cannot read ") + source);
    QByteArray classic;
    if (!ConvertFrmToClassic(frm, &classic, error))
        return false;
    if (!WriteFileBytes(outPath, classic))
        return Fail(error, QStringLiteral("cannot write ") + outPath);
    return true;
}

bool BuildClassicFrmFromColumns(const TestServer &server, const QString &db, const QString &table,
                                const QStringList &columnDefinitions, const QString &outPath, QString *error,
                                const QString &tableOptions)
{
    // Doubles backticks inside the name: a`b becomes `a``b`.
    auto quote = [](QString name) { return QLatin1Char('`') + name.replace(QLatin1Char('`'), QStringLiteral("``")) + QLatin1Char('`'); };
    // latin1 is added only when tableOptions names no CHARSET; column definitions are not
    // examined.
    const QString charset = tableOptions.contains(QStringLiteral("CHARSET"), Qt::CaseInsensitive)
                                ? QString()
                                : QStringLiteral("DEFAULT CHARSET=latin1");
    // %1 appears twice, so drop and create name the same table; both run in one Exec call.
    const QString sql = QStringLiteral("DROP TABLE IF EXISTS %1; CREATE TABLE %1 (%2) ENGINE=MyISAM %3 %4;")
                            .arg(quote(table), columnDefinitions.join(QStringLiteral(", ")), charset, tableOptions);
    QString err;
    if (!server.Exec(sql, db, &err))
        return Fail(error, err);
    return BuildClassicFrmFromServer(server, db, table, outPath, error);
}
