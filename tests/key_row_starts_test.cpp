// The row starts a table's keys point at: read from indexes the server wrote they are the
// places of the table's live records, a damaged index gives no more than places in the
// data file (and never hangs), and after damage in the data file they keep the search
// from taking a block that would swallow a row that still reads.
#include "support/both_ways_save.h"
#include "support/file_bytes.h"
#include "support/record_places.h"
#include "support/row_capture.h"
#include "support/server_databases_fixture.h"
#include "support/server_reading.h"
#include "support/source_tables.h"
#include "support/test_env.h"
#include "tablefiles/datafile/key_row_starts.h"

#include <QFile>

#include <algorithm>
#include <functional>
#include <map>
#include <random>
#include <set>

namespace {

const QString kSrc = "krs_src";
const QString kScript = "krs_script";
const QString kServer = "krs_server";

uint64_t Be(const QByteArray &b, qsizetype at, int n)
{
    uint64_t v = 0;
    for (int i = 0; i < n; ++i)
        v = (v << 8) | uint8_t(b[at + i]);
    return v;
}

void PutBe(QByteArray &b, qsizetype at, int n, uint64_t v)
{
    for (int i = n - 1; i >= 0; --i, v >>= 8)
        b[at + i] = char(v & 0xFF);
}

// What the index file itself says of its keys, read here by hand (not by the program).
struct IndexFacts
{
    int64_t keyStart = 0;
    int pointerBytes = 0;
    int childBytes = 0;
    int blockLength = 0;
    std::vector<int64_t> roots;
};

IndexFacts FactsOf(const QByteArray &myi)
{
    IndexFacts f;
    const int keys = uint8_t(myi[18]);
    const int base = int(Be(myi, 12, 2));
    f.keyStart = int64_t(Be(myi, base, 8));
    f.pointerBytes = uint8_t(myi[base + 72]);
    f.childBytes = uint8_t(myi[base + 73]);
    f.blockLength = int(Be(myi, base + 100 + 4, 2)); // the first key's page size
    for (int k = 0; k < keys; ++k)
        f.roots.push_back(int64_t(Be(myi, 124 + 8 * k, 8)));
    return f;
}

struct SoundTable
{
    QByteArray frm, myi, myd;
    std::vector<CRecordPlace> places;
};

class KeyRowStartsTest : public CServerDatabasesTest
{
protected:
    KeyRowStartsTest() : CServerDatabasesTest({kSrc, kScript, kServer}) {}

    // Makes the table and reads its files as the server left them.
    void Make(const CSourceTableSpec &spec, StoredRowKind kind, SoundTable &t)
    {
        ASSERT_TRUE(MakeSourceTables(server, kSrc, std::vector<CSourceTableSpec>{spec}, frmDir.path()));
        ASSERT_TRUE(server.Exec(QString("FLUSH TABLES `%1`").arg(spec.name), kSrc));
        const QString stem = server.dataDir + "/" + kSrc + "/" + spec.name;
        t.frm = ReadFileBytes(frmDir.path() + "/" + spec.name + ".frm");
        t.myi = ReadFileBytes(stem + ".MYI");
        t.myd = ReadFileBytes(stem + ".MYD");
        QString why;
        ASSERT_TRUE(RecordPlaces(t.myd, t.myi, kind, t.places, &why)) << why.toStdString();
    }

    // The preview's rows of the table files written into folder.
    QStringList Preview(const QString &folder, const char *name)
    {
        return PreviewRows(PreviewTableRows(folder + "/" + name + ".MYI"), server.Query(QString("SELECT data_type FROM information_schema.columns "
                                                                "WHERE table_schema='%1' AND table_name='%2' "
                                                                "ORDER BY ordinal_position")
                                                            .arg(kSrc, name)));
    }

    static bool Write(const QString &folder, const char *name, const SoundTable &t, const QByteArray &myd,
                      const QByteArray &myi)
    {
        const QString stem = folder + "/" + name;
        return WriteFileBytes(stem + ".frm", t.frm) && WriteFileBytes(stem + ".MYD", myd) &&
               WriteFileBytes(stem + ".MYI", myi);
    }

    ScopedTempDir frmDir;
};

// The row of all (ServerRows' form, HEX cells) whose first column is id.
QString RowOfId(const QStringList &all, int id)
{
    const QString cell = QString::fromLatin1(QByteArray::number(id).toHex().toUpper()) + "\t";
    for (const QString &row : all)
        if (row.startsWith(cell, Qt::CaseInsensitive))
            return row;
    return QString();
}

CKeyPointerForm FormOf(const SoundTable &t, StoredRowKind kind)
{
    CKeyPointerForm form;
    form.dataFileSize = t.myd.size();
    if (kind == StoredRowKind::Fixed) {
        form.recordNumbers = true;
        form.rowStride = t.places.front().stretches.front().end - t.places.front().stretches.front().start;
    } else {
        form.alignment = 4;
    }
    return form;
}

} // namespace

// Tables of several kinds of rows and keys: the starts are the first blocks of exactly the
// live records (deleted rows and the later parts of split records are not named), whichever
// key is the first one whose entries can be told apart. A table whose every key is packed
// gives none rather than guesses.
TEST_F(KeyRowStartsTest, StartsAreTheLiveRecordsOfServerWrittenTables)
{
    REQUIRE_SERVER();
    struct Case
    {
        CSourceTableSpec spec;
        StoredRowKind kind;
        bool anyStarts;
    };
    const Case cases[] = {
        {{"split", {"id INT NOT NULL", "v VARCHAR(250)", "n INT", "PRIMARY KEY (id)"}, "",
          {"INSERT INTO split SELECT seq, CONCAT('v', seq, REPEAT('a', seq % 30)), seq * 3 FROM seq_1_to_2500",
           "DELETE FROM split WHERE id % 7 = 0",
           "UPDATE split SET v = CONCAT(v, REPEAT('u', 120 + id % 50)) WHERE id % 5 = 1",
           "INSERT INTO split SELECT 5000 + seq, REPEAT('n', seq % 200), NULL FROM seq_1_to_400"}},
         StoredRowKind::Dynamic, true},
        {{"fixed", {"id INT NOT NULL", "c CHAR(20)", "d DATE", "PRIMARY KEY (id)"}, "ROW_FORMAT=FIXED",
          {"INSERT INTO fixed SELECT seq, CONCAT('c', seq), DATE_ADD('2001-01-01', INTERVAL seq DAY) "
           "FROM seq_1_to_3000",
           "DELETE FROM fixed WHERE id % 13 = 0"}},
         StoredRowKind::Fixed, true},
        // The packed VARCHAR key comes first and is passed over; the nullable BIGINT key's
        // entries are shorter where the value is NULL.
        {{"nullkey", {"v VARCHAR(40)", "k BIGINT", "t TEXT", "KEY (v)", "KEY (k)"}, "",
          {"INSERT INTO nullkey SELECT CONCAT('x', seq), IF(seq % 3 = 0, NULL, seq * 7), REPEAT('t', seq % 90) "
           "FROM seq_1_to_3000",
           "DELETE FROM nullkey WHERE k % 11 = 0"}},
         StoredRowKind::Dynamic, true},
        {{"packedonly", {"v VARCHAR(40)", "KEY (v)"}, "",
          {"INSERT INTO packedonly SELECT CONCAT('x', seq) FROM seq_1_to_500"}},
         StoredRowKind::Dynamic, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.spec.name);
        SoundTable t;
        ASSERT_NO_FATAL_FAILURE(Make(c.spec, c.kind, t));
        std::vector<int64_t> want;
        for (const CRecordPlace &p : t.places)
            want.push_back(p.stretches.front().start);
        std::sort(want.begin(), want.end());
        const CKeyRowStarts starts = ParseKeyRowStarts(reinterpret_cast<const unsigned char *>(t.myi.constData()),
                                                       t.myi.size(), FormOf(t, c.kind));
        if (c.anyStarts)
            EXPECT_EQ(starts.Starts(), want);
        else
            EXPECT_TRUE(starts.Empty());
        // The same read from the file.
        ScopedTempDir copy;
        ASSERT_TRUE(WriteFileBytes(copy.path() + "/t.MYI", t.myi));
        EXPECT_EQ(ReadKeyRowStarts(copy.path() + "/t.MYI", FormOf(t, c.kind)).Starts(), starts.Starts());
    }
}

// An index whose pages are damaged: pages that link to themselves or to their parent,
// links out of the file or into its header, lengths past the page, a file cut inside its
// pages, and random bytes over the key pages and the key definitions. Each read ends, and
// names only places where a row can start in the data file.
TEST_F(KeyRowStartsTest, HostileIndexEndsAndNamesOnlyPlacesInTheDataFile)
{
    REQUIRE_SERVER();
    SoundTable t;
    ASSERT_NO_FATAL_FAILURE(
        Make({"hostile", {"id INT NOT NULL", "v VARCHAR(100)", "PRIMARY KEY (id)"}, "",
              {"INSERT INTO hostile SELECT seq, REPEAT('h', seq % 60) FROM seq_1_to_4000"}},
             StoredRowKind::Dynamic, t));
    const IndexFacts f = FactsOf(t.myi);
    ASSERT_EQ(f.roots.size(), 1u);
    const int64_t root = f.roots[0];
    ASSERT_TRUE(uint8_t(t.myi[qsizetype(root)]) & 0x80) << "the root is to be a node page";
    const CKeyPointerForm form = FormOf(t, StoredRowKind::Dynamic);
    const size_t sound = ParseKeyRowStarts(reinterpret_cast<const unsigned char *>(t.myi.constData()),
                                           t.myi.size(), form)
                             .Starts()
                             .size();
    ASSERT_EQ(sound, t.places.size());

    struct Damage
    {
        const char *what;
        std::function<void(QByteArray &)> apply;
    };
    const qsizetype firstChild = root + 2;
    std::vector<Damage> damages = {
        {"a child that is its own parent", [&](QByteArray &b) { PutBe(b, firstChild, f.childBytes, root / 1024); }},
        {"a child pointer past the file", [&](QByteArray &b) { PutBe(b, firstChild, f.childBytes, ~uint64_t(0)); }},
        {"a child pointer into the header", [&](QByteArray &b) { PutBe(b, firstChild, f.childBytes, 0); }},
        {"a page length past the page", [&](QByteArray &b) { PutBe(b, root, 2, 0xFFFF); }},
        {"an empty root page", [&](QByteArray &b) { PutBe(b, root, 2, 0); }},
        {"a root past the file", [&](QByteArray &b) { PutBe(b, 124, 8, uint64_t(b.size()) + 4096); }},
        {"the file cut inside its pages", [&](QByteArray &b) { b.truncate(f.keyStart + (b.size() - f.keyStart) / 2 + 7); }},
        {"the file cut inside its header", [&](QByteArray &b) { b.truncate(150); }},
    };
    // Every child of the root pointing back at the root.
    damages.push_back({"every child the root", [&](QByteArray &b) {
                           const int64_t used = Be(b, root, 2) & 0x7FFF;
                           const int64_t entry = 4 + f.pointerBytes + f.childBytes;
                           for (int64_t at = root + 2; at + f.childBytes <= root + used; at += entry)
                               PutBe(b, at, f.childBytes, root / 1024);
                       }});
    const size_t structural = damages.size();
    for (uint64_t seed = 1; seed <= 200; ++seed) {
        damages.push_back({"random bytes", [seed, &f](QByteArray &b) {
                               std::mt19937_64 rng(seed);
                               const bool definitions = seed % 4 == 0;
                               const int64_t from = definitions ? 124 : f.keyStart;
                               const int64_t span = definitions ? 400 : b.size() - f.keyStart;
                               for (int i = 0, n = 1 + int(rng() % 64); i < n; ++i)
                                   b[qsizetype(from + int64_t(rng() % uint64_t(span)))] = char(rng());
                           }});
    }
    for (const Damage &d : damages) {
        SCOPED_TRACE(d.what);
        QByteArray myi = t.myi;
        d.apply(myi);
        const CKeyRowStarts starts =
            ParseKeyRowStarts(reinterpret_cast<const unsigned char *>(myi.constData()), myi.size(), form);
        for (const int64_t s : starts.Starts()) {
            ASSERT_GE(s, 0);
            ASSERT_LT(s, t.myd.size());
            ASSERT_EQ(s % 4, 0);
        }
        // Each page is read once: no more entries than the file has room for.
        EXPECT_LE(starts.Starts().size(), size_t(myi.size()));
    }

    // Pages that only link wrong name no place the sound index does not, and the rows of a
    // damaged data file come back as they do with no key pages at all.
    const std::vector<int64_t> soundStarts =
        ParseKeyRowStarts(reinterpret_cast<const unsigned char *>(t.myi.constData()), t.myi.size(), form).Starts();
    QByteArray myd = t.myd;
    const qsizetype hole = myd.size() / 2 / 512 * 512;
    myd.replace(hole, 512, QByteArray(512, '\x5A'));
    QByteArray noPages = t.myi;
    noPages.replace(f.keyStart, noPages.size() - f.keyStart, QByteArray(noPages.size() - f.keyStart, '\0'));
    ScopedTempDir base;
    ASSERT_TRUE(Write(base.path(), "hostile", t, myd, noPages));
    const QStringList scanned = Preview(base.path(), "hostile");
    ASSERT_GT(scanned.size(), 3000);
    ASSERT_TRUE(server.Exec("FLUSH TABLES", kSrc));
    const QStringList soundRows = ServerRows(server, kSrc, "hostile", ColumnNames(server, kSrc, "hostile"));
    auto intact = [&soundRows](const QStringList &rows) {
        std::multiset<QString> left(soundRows.begin(), soundRows.end());
        int n = 0;
        for (const QString &r : rows) {
            const auto it = left.find(r);
            if (it != left.end()) {
                left.erase(it);
                ++n;
            }
        }
        return n;
    };
    for (size_t i = 0; i < structural; ++i) {
        SCOPED_TRACE(damages[i].what);
        QByteArray myi = t.myi;
        damages[i].apply(myi);
        const CKeyRowStarts starts =
            ParseKeyRowStarts(reinterpret_cast<const unsigned char *>(myi.constData()), myi.size(), form);
        EXPECT_TRUE(std::includes(soundStarts.begin(), soundStarts.end(), starts.Starts().begin(),
                                  starts.Starts().end()));
        ScopedTempDir folder;
        ASSERT_TRUE(Write(folder.path(), "hostile", t, myd, myi));
        const QStringList got = Preview(folder.path(), "hostile");
        EXPECT_GE(intact(got), intact(scanned));
        EXPECT_LE(got.size() - intact(got), scanned.size() - intact(scanned)) << "rows made up";
    }
}

// A row's header is destroyed, and inside its value lie bytes that read as a block whose
// row is whole: its block runs over the next row and ends where the row after it starts.
// The scans alone take that block (a row made of the damaged row's bytes) and lose the row
// it runs over; the key's row starts show that row begins inside it and reads, so the block
// is not taken and the row comes back. Read by the header's layout and, with the deleted-
// record link set, by the definition.
TEST_F(KeyRowStartsTest, KnownRowStartKeepsAFoundBlockFromSwallowingARow)
{
    REQUIRE_SERVER();
    SoundTable t;
    ASSERT_NO_FATAL_FAILURE(Make({"swallow", {"id INT NOT NULL", "v VARCHAR(200)", "PRIMARY KEY (id)"}, "",
                                  {"INSERT INTO swallow SELECT seq, CASE seq WHEN 5 THEN REPEAT('Q', 150) "
                                   "WHEN 6 THEN 'r' ELSE REPEAT('p', 20 + seq) END FROM seq_1_to_12"}},
                                 StoredRowKind::Dynamic, t));
    ASSERT_EQ(t.places.size(), 12u);
    const int64_t damaged = t.places[4].stretches.front().start;
    const int64_t swallowed = t.places[5].stretches.front().start;
    const int64_t after = t.places[6].stretches.front().start;

    QByteArray myd = t.myd;
    const int headerLength = std::map<int, int>{{1, 3}, {2, 4}, {3, 4}, {4, 5}}.at(uint8_t(myd[qsizetype(damaged)]));
    const qsizetype value = myd.indexOf(QByteArray(8, 'Q'), damaged);
    ASSERT_GT(value, damaged);
    // The record's bytes before the value's length byte: flag bytes, then the 4-byte id.
    const QByteArray prefix = myd.mid(damaged + headerLength, value - 1 - damaged - headerLength);
    const int64_t fake = (value + 8 + 3) / 4 * 4;
    const int64_t total = after - fake;
    const int64_t valueLength = total - 3 - prefix.size() - 1;
    ASSERT_GT(valueLength, 0);
    ASSERT_LE(valueLength, 200);
    myd[qsizetype(fake)] = 1;
    PutBe(myd, fake + 1, 2, uint64_t(total - 3));
    myd.replace(fake + 3, prefix.size(), prefix);
    Put32(myd, fake + 3 + prefix.size() - 4, 777);
    myd[qsizetype(fake + 3 + prefix.size())] = char(valueLength);
    for (int i = 0; i < 3; ++i)
        myd[qsizetype(damaged + i)] = char(0xEE);
    ASSERT_LT(fake, swallowed);

    ASSERT_TRUE(server.Exec("DELETE FROM swallow WHERE id = 5", kSrc));
    const QStringList columns = ColumnNames(server, kSrc, "swallow");
    const QStringList want = ServerRows(server, kSrc, "swallow", columns);
    ASSERT_EQ(want.size(), 11);

    struct Header
    {
        const char *what;
        std::function<void(QByteArray &)> change;
    };
    const Header headers[] = {
        {"header usable", [](QByteArray &) {}},
        {"header unusable", [](QByteArray &b) { b[59] = 0; }},
    };
    for (const Header &h : headers) {
        SCOPED_TRACE(h.what);
        QByteArray myi = t.myi;
        h.change(myi);
        ScopedTempDir folder, out;
        ASSERT_TRUE(Write(folder.path(), "swallow", t, myd, myi));
        QStringList got = Preview(folder.path(), "swallow");
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got.join('\n').toStdString(), want.join('\n').toStdString()) << "preview";
        BothWaysOutcome outcome;
        SaveTablesBothWays(server, folder.path(), folder.path(), {"swallow"}, out.path(), kScript, kServer,
                           &outcome);
        EXPECT_EQ(ServerRows(server, kScript, "swallow", columns).join('\n').toStdString(),
                  want.join('\n').toStdString())
            << "script save";
        EXPECT_EQ(ServerRows(server, kServer, "swallow", columns).join('\n').toStdString(),
                  want.join('\n').toStdString())
            << "server save";
    }
}

// A row whose first byte is damaged, so that it opens no block, while the rest of its
// header and its row are whole: the key names its place, the one row type under which
// it reads whole up to a block is taken, and the row comes back. Also when the search
// after a destroyed row reaches it, and with the deleted-record link set (read by the
// definition).
TEST_F(KeyRowStartsTest, KnownRowStartRecoversARowWhoseFirstByteIsDamaged)
{
    REQUIRE_SERVER();
    SoundTable t;
    ASSERT_NO_FATAL_FAILURE(Make({"firstbyte", {"id INT NOT NULL", "v VARCHAR(200)", "PRIMARY KEY (id)"}, "",
                                  {"INSERT INTO firstbyte SELECT seq, REPEAT('f', 3 + seq * 5) FROM seq_1_to_12"}},
                                 StoredRowKind::Dynamic, t));
    ASSERT_EQ(t.places.size(), 12u);
    auto start = [&t](int row) { return qsizetype(t.places[size_t(row)].stretches.front().start); };
    const QStringList columns = ColumnNames(server, kSrc, "firstbyte");
    const QStringList all = ServerRows(server, kSrc, "firstbyte", columns);
    struct Case
    {
        const char *what;
        std::vector<int> destroyed; // rows whose whole header is garbage (lost)
        int damaged;                // the row whose first byte alone is
        char firstByte;
    };
    const Case cases[] = {
        {"a byte no block opens with", {}, 5, char(0x41)},
        {"all ones", {}, 5, char(0xFF)},
        {"after a destroyed row", {4}, 5, char(0x41)},
        {"the first row", {}, 0, char(0xEE)},
    };
    for (const Case &c : cases) {
        for (const bool usableHeader : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (usableHeader ? ", header usable" : ", header unusable"));
            QByteArray myd = t.myd;
            QStringList want = all;
            for (const int row : c.destroyed) {
                myd.replace(start(row), 5, QByteArray(5, char(0xEE)));
                want.removeAll(RowOfId(all, row + 1));
            }
            myd[start(c.damaged)] = c.firstByte;
            QByteArray myi = t.myi;
            if (!usableHeader)
                myi[59] = 0;
            ScopedTempDir folder;
            ASSERT_TRUE(Write(folder.path(), "firstbyte", t, myd, myi));
            QStringList got = Preview(folder.path(), "firstbyte");
            std::sort(got.begin(), got.end());
            EXPECT_EQ(got.join('\n').toStdString(), want.join('\n').toStdString());
        }
    }
}
