// The .MYI header: the usable test, the record count, the base information and the
// column-layout entries, on byte-built headers and on index files the server wrote.
#include "support/test_env.h"
#include "tablefiles/datafile/myi_header.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// A minimal header: identification, base position 176, no deleted records.
struct HeaderBytes
{
    // Sized to the full header buffer that the parsers read, with every byte zero unless set.
    std::vector<unsigned char> b = std::vector<unsigned char>(kMyiHeaderSize, 0);
    // The "a deleted record" case turns byte 59 to 00 and becomes unusable, so 0xFF across bytes
    // 52 to 59 is what marks no deleted records. The base position 176 is big-endian in bytes 12
    // and 13. The key count in byte 18 starts at zero.
    HeaderBytes()
    {
        b[0] = 0xFE; b[1] = 0xFE; b[2] = 0x07; b[3] = 0x01;
        b[12] = 0; b[13] = 176;
        std::memset(&b[52], 0xFF, 8);
    }
    void Be16(int at, unsigned v) { b[at] = v >> 8; b[at + 1] = v & 0xFF; }
    // Big-endian, most significant byte first. Be32(32, 123456) fills bytes 32 to 35.
    void Be32(int at, uint32_t v) { for (int i = 0; i < 4; ++i) b[at + i] = (v >> (24 - 8 * i)) & 0xFF; }
    // A column record: type, length, null bit, null position.
    void Column(int at, int type, int length) { Be16(at, type); Be16(at + 2, length); }
};

// setColumns is passed as Parse's own copy, so any count ParseMyiHeader uses up is lost. The tests
// that check the count call ParseMyiHeader directly.
CMyiHeaderInfo Parse(const HeaderBytes &h, int columns, int setColumns = 0, int64_t fileLength = 4096)
{
    return ParseMyiHeader(h.b.data(), fileLength, columns, setColumns);
}

QString HeaderPath(const TestServer &server, const QString &db, const QString &table)
{
    return server.dataDir + "/" + db + "/" + table + ".MYI";
}

} // namespace

TEST(MyiHeader, UsableTestCases)
{
    struct Case { const char *what; void (*damage)(HeaderBytes &); bool usable; };
    // Byte 18 is the key count, accepted up to 15. Each case is checked both by the quick state
    // test and by a full parse with one column.
    const Case cases[] = {
        {"two keys, no uniques", [](HeaderBytes &h) { h.b[18] = 2; }, true},
        {"fifteen keys", [](HeaderBytes &h) { h.b[18] = 15; }, true},
        {"sixteen keys", [](HeaderBytes &h) { h.b[18] = 16; }, false},
        {"byte 19 is 1", [](HeaderBytes &h) { h.b[19] = 1; }, false},
        {"a deleted record", [](HeaderBytes &h) { h.b[59] = 0x00; }, false},
        {"identification FE FE 06 01", [](HeaderBytes &h) { h.b[2] = 0x06; }, false},
        {"all zero", [](HeaderBytes &h) { std::fill(h.b.begin(), h.b.end(), 0); }, false},
    };
    for (const Case &c : cases) {
        HeaderBytes h;
        c.damage(h);
        EXPECT_EQ(ReadMyiState(h.b.data()).Usable(), c.usable) << c.what;
        EXPECT_EQ(Parse(h, 1).bUsable, c.usable) << c.what;
    }
}

TEST(MyiHeader, RecordCountIsTheLowHalf)
{
    HeaderBytes h;
    // The high word at 28 is 1. Both readers report only the low word, 123456, and not 4294967296
    // + 123456.
    h.Be32(28, 0x00000001);
    h.Be32(32, 123456);
    EXPECT_EQ(ReadMyiState(h.b.data()).recordCount, 123456u);
    EXPECT_EQ(Parse(h, 1).nRecordCount, 123456u);
}

TEST(MyiHeader, BasePositionFallsBackTo176)
{
    HeaderBytes h;
    EXPECT_EQ(MyiBasePosition(ReadMyiState(h.b.data()), 4096), 176);
    h.Be16(12, 300);
    EXPECT_EQ(MyiBasePosition(ReadMyiState(h.b.data()), 4096), 300);
    // A base position of 300 in a file of 299 bytes lies beyond the file, so 176 is used.
    EXPECT_EQ(MyiBasePosition(ReadMyiState(h.b.data()), 299), 176);  // beyond the file
    h.Be16(12, 4000);
    EXPECT_EQ(MyiBasePosition(ReadMyiState(h.b.data()), 100000), 176); // the block would leave the buffer

    // The base information is read at the fallback position, usable or not.
    HeaderBytes g;
    g.b[2] = 0; // unusable
    g.Be16(12, 60000);
    g.Be32(176 + 44, 77); // recLength
    g.Be16(176 + 76, 3);  // packBits
    g.Be16(176 + 78, 2);  // blobs
    // The dereferenced temporary gives an int lvalue for the set-count parameter, which the shown
    // calls pass as a variable. The base fields are read at 176 even though the identification
    // fails: recLength as 32 bits at +44, and packBits and blobs as 16 bits at +76 and +78.
    const CMyiHeaderInfo info = ParseMyiHeader(g.b.data(), 4096, 2, *std::make_unique<int>(0));
    EXPECT_FALSE(info.bUsable);
    EXPECT_EQ(info.base.recLength, 77u);
    EXPECT_EQ(info.base.packBits, 3u);
    EXPECT_EQ(info.base.blobs, 2u);
    EXPECT_TRUE(info.entries.empty());
}

TEST(MyiHeader, EntriesAfterKeysWithRunningStarts)
{
    HeaderBytes h;
    h.b[18] = 2;
    // Key records start 100 bytes past the base. Each one holds its segment count in its first
    // byte and takes 12 bytes plus 18 per segment, so key 1 takes 48 bytes and key 2 takes 30.
    // After them come 7-byte column records.
    int at = 176 + 100;
    // Key 1 with 2 segments, key 2 with 1 segment.
    h.b[at] = 2; at += 12 + 2 * 18;
    h.b[at] = 1; at += 12 + 18;
    const int lengths[] = {1, 4, 10, 3};
    for (int len : lengths) {
        h.Column(at, 0, len);
        at += 7;
    }
    int sets = 0;
    // Three columns give four entries, the same one-more relation the fixture test relies on when
    // it passes fields - 1.
    const CMyiHeaderInfo info = ParseMyiHeader(h.b.data(), 4096, 3, sets);
    ASSERT_TRUE(info.bUsable);
    EXPECT_EQ(info.base.fields, 4u);
    ASSERT_EQ(info.entries.size(), 4u);
    // Each start is the running sum of the earlier lengths: 0, then 0+1, then 1+4, then 5+10.
    const uint32_t starts[] = {0, 1, 5, 15};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(info.entries[i].length, lengths[i]);
        EXPECT_EQ(info.entries[i].start, starts[i]);
    }
}

TEST(MyiHeader, SetCountRetypesTheFirstEntriesAndIsUsedUp)
{
    HeaderBytes h;
    int at = 176 + 100;
    for (int e = 0; e < 6; ++e, at += 7)
        h.Column(at, e == 0 ? 0 : 3, 1);
    int sets = 2;
    // With two sets, entries 1 and 2 come back as type 0, while entries 3 onward keep type 3. The
    // count drops to 0, so a later call given the same variable retypes nothing.
    const CMyiHeaderInfo info = ParseMyiHeader(h.b.data(), 4096, 5, sets);
    ASSERT_EQ(info.entries.size(), 6u);
    EXPECT_EQ(sets, 0);
    EXPECT_EQ(info.entries[1].type, 0);
    EXPECT_EQ(info.entries[2].type, 0);
    EXPECT_EQ(info.entries[3].type, 3);
    EXPECT_EQ(info.entries[5].type, 3);
}

TEST(MyiHeader, RecordsPastTheBufferMakeTheHeaderUnusable)
{
    HeaderBytes h;
    h.b[18] = 15;
    // Each key takes 12 + 20×18 = 372 bytes. The loop stops writing once the next key would start
    // within 12 bytes of the buffer's end, and the parser must still see that the records run past
    // the buffer.
    for (int k = 0, at = 276; k < 15; ++k) {
        h.b[at] = 20; // 15 keys of 20 segments: 5,580 bytes, beyond the 4,096
        at += 12 + 20 * 18;
        if (at >= kMyiHeaderSize - 12)
            break;
    }
    EXPECT_FALSE(Parse(h, 2).bUsable);
}

TEST(MyiHeader, StoppedPassReportsUnusable)
{
    HeaderBytes h;
    std::atomic<int> flag{0};
    int sets = 0;
    // A zero flag stops the pass and reports unusable. The same header parses as usable once the
    // flag is 1.
    EXPECT_FALSE(ParseMyiHeader(h.b.data(), 4096, 2, sets, &flag).bUsable);
    flag = 1;
    EXPECT_TRUE(ParseMyiHeader(h.b.data(), 4096, 2, sets, &flag).bUsable);
}

TEST(MyiHeader, RandomHeadersStayInsideTheBuffer)
{
    uint32_t seed = 99;
    // A linear congruential generator with a fixed seed, so all 300 rounds are the same on every
    // run.
    auto next = [&seed] { seed = seed * 1664525u + 1013904223u; return seed >> 8; };
    for (int round = 0; round < 300; ++round) {
        HeaderBytes h;
        // Bytes 0 to 11 keep the identification and bytes 52 to 59 keep "no deleted records". Byte
        // 19 is then zeroed and the key count kept under 16, so most rounds get past the quick
        // checks into the key and column walk. Only a usable result is asserted, and it must have
        // one entry per field.
        for (int i = 12; i < kMyiHeaderSize; ++i)
            if (i < 52 || i >= 60)
                h.b[i] = static_cast<unsigned char>(next());
        h.b[19] = 0;
        h.b[18] = next() % 16;
        int sets = int(next() % 5);
        const CMyiHeaderInfo info = ParseMyiHeader(h.b.data(), next() % 10000, int(next() % 200), sets);
        if (info.bUsable) {
            EXPECT_EQ(info.entries.size(), size_t(info.base.fields));
        }
    }
}

TEST(MyiHeader, MissingAndEmptyFilesAreUnusable)
{
    ScopedTempDir dir;
    int sets = 0;
    EXPECT_FALSE(ReadMyiHeader(dir.path() + "/none.MYI", 2, sets).bUsable);
    QFile empty(dir.path() + "/empty.MYI");
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    const CMyiHeaderInfo info = ReadMyiHeader(dir.path() + "/empty.MYI", 2, sets);
    EXPECT_FALSE(info.bUsable);
    // An empty file gives no base information, so recLength stays 0.
    EXPECT_EQ(info.base.recLength, 0u);
}

TEST(MyiHeader, RealFixturesGiveTheirLayout)
{
    REQUIRE_FIXTURES();
    // Every .MYI of the fixtures is usable. In the tables with fixed rows (options without
    // the packed-record bit) the entries cover the whole row, and the record count times the
    // row length is the size of the data file.
    const QStringList folders = {"mysql51/mysql", "mysql55/mysql", "std/test", "view_with_column_names/view_with_column_names"};
    int fixedTables = 0;
    for (const QString &folder : folders) {
        const QDir dir(FixturesDir() + "/" + folder);
        for (const QString &name : dir.entryList({"*.MYI"}, QDir::Files)) {
            const QString path = dir.filePath(name);
            unsigned char raw[kMyiHeaderSize];
            const int64_t len = ReadMyiHeaderBytes(path, raw);
            MYIBASEINFO b;
            // The base information is read directly, so the field count it gives can be set
            // against what ReadMyiHeader returns.
            ReadBaseInfo(raw, MyiBasePosition(ReadMyiState(raw), len), b);
            int sets = 0;
            const CMyiHeaderInfo info = ReadMyiHeader(path, int(b.fields) - 1, sets);
            ASSERT_TRUE(info.bUsable) << path.toStdString();
            ASSERT_EQ(info.entries.size(), size_t(b.fields)) << path.toStdString();
            // Bit 0 of byte 5 marks packed records. Only fixed-row tables are checked against the
            // row length and the .MYD size.
            const bool packed = (raw[5] & 1) != 0;
            if (packed)
                continue;
            ++fixedTables;
            uint32_t total = 0;
            for (const auto &e : info.entries)
                total += e.length;
            EXPECT_EQ(total, b.recLength) << path.toStdString();
            EXPECT_EQ(QFile(path.left(path.size() - 4) + ".MYD").size(), int64_t(info.nRecordCount) * b.recLength)
                << path.toStdString();
        }
    }
    // Requiring at least six fixed tables keeps the row-length checks from passing with nothing
    // checked.
    EXPECT_GE(fixedTables, 6);
}

TEST(MyiHeader, ServerIndexFiles)
{
    REQUIRE_SERVER();
    const TestServer server = TestServer::FromEnvironment();
    const QString db = "fixed_hdr";
    QString error;
    ASSERT_TRUE(server.Exec("CREATE DATABASE IF NOT EXISTS " + db, QString(), &error)) << error.toStdString();
    ASSERT_TRUE(server.Exec("DROP TABLE IF EXISTS t; "
                            "CREATE TABLE t (id INT NOT NULL, a TINYINT, b CHAR(10), s SET('x','y'), "
                            "PRIMARY KEY (id), KEY kb (b, a)) ENGINE=MyISAM ROW_FORMAT=FIXED; "
                            "INSERT INTO t VALUES (1,1,'a','x'),(2,NULL,'b','y'),(3,3,NULL,'x,y'); FLUSH TABLES;",
                            db, &error))
        << error.toStdString();
    int sets = 1;
    // Four columns with one set make five entries. The leading one-byte entry comes before the
    // four columns, and the set count is used up by the SET column.
    CMyiHeaderInfo info = ReadMyiHeader(HeaderPath(server, db, "t"), 4, sets);
    ASSERT_TRUE(info.bUsable);
    EXPECT_EQ(info.nRecordCount, 3u);
    ASSERT_EQ(info.entries.size(), 5u);
    const uint16_t widths[] = {1, 4, 1, 10, 1};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(info.entries[i].length, widths[i]) << i;
    // 1 + 4 + 1 + 10 = 16, the start of the SET column's entry.
    EXPECT_EQ(info.entries[4].start, 16u);
    EXPECT_EQ(sets, 0);

    // One deleted row that is not reused: the header is no longer usable.
    ASSERT_TRUE(server.Exec("DELETE FROM t WHERE id = 2; FLUSH TABLES;", db, &error)) << error.toStdString();
    sets = 0;
    info = ReadMyiHeader(HeaderPath(server, db, "t"), 4, sets);
    EXPECT_FALSE(info.bUsable);
    EXPECT_TRUE(info.entries.empty());
    // Not reached if an assertion above fails. CREATE IF NOT EXISTS and DROP TABLE IF EXISTS let a
    // later run start again anyway.
    server.Exec("DROP DATABASE " + db);
}
