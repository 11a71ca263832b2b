// Damaged copies of tables the test server wrote, as real failures leave them: a data file
// cut short, pages zeroed or overwritten, a block header or a deleted block's links
// destroyed, a file extended with zeros, an index missing, zeroed, cut, miscounting or
// belonging to another table, a definition cut or without its column names, a data file
// older than its index. For each, the preview and both saves must give every row whose
// bytes the damage left alone exactly as the server read it before the damage, and a save
// that lost rows it could know of must not be reported whole.
//
// Which rows a damage touches comes from where each record lies in the sound file (see
// record_places.h), matched in file order to the rows the preview reads from that file,
// which must be the server's own.
//
// DRAVOLIN_DAMAGE_SEEDS=first:count adds cases of random damage (a cut, pages zeroed or
// overwritten at places the seed picks) to the fixed ones, for a run by hand;
// DRAVOLIN_DAMAGE_ONLY=text runs the cases whose "<case> of <table>" holds text, and
// DRAVOLIN_DAMAGE_DEBUG=1 prints where the records near each damage lie.
#include "support/both_ways_save.h"
#include "support/file_bytes.h"
#include "support/record_places.h"
#include "support/row_capture.h"
#include "support/server_databases_fixture.h"
#include "support/server_reading.h"
#include "support/source_tables.h"
#include "support/test_env.h"
#include "tablefiles/definition/table_definition.h"
#include "tablefiles/preview/record_retrieval.h"
#include "tablefiles/run_state.h"

#include <QFile>
#include <QProcess>

#include <algorithm>
#include <functional>
#include <map>
#include <random>
#include <cstring>
#include <set>

namespace {

const char *const kSrc = "dmg_src";
const char *const kScript = "dmg_script";
const char *const kServer = "dmg_server";

QString Numbers(int from, int to)
{
    return QString("(WITH RECURSIVE s(n) AS (SELECT %1 UNION ALL SELECT n + 1 FROM s WHERE n < %2) SELECT n FROM s) q")
        .arg(from)
        .arg(to);
}

struct SourceTable
{
    const char *name;
    StoredRowKind kind;
    QStringList columns;
    const char *options;
    QStringList first;  // the rows of the older copy of the data file
    QStringList later;  // what happens after it
    bool compress = false;
};

std::vector<SourceTable> SourceTables()
{
    std::vector<SourceTable> t;
    // Fixed rows over more than one 64 KB window.
    t.push_back({"fixed",
                 StoredRowKind::Fixed,
                 {"id INT NOT NULL", "c CHAR(40)", "n INT", "d DATE", "PRIMARY KEY (id)"},
                 "ROW_FORMAT=FIXED",
                 {"INSERT INTO fixed SELECT n, CONCAT('row ', n), IF(n % 6 = 0, NULL, n * 7 - 900), "
                  "DATE_ADD('2001-01-01', INTERVAL n DAY) FROM " + Numbers(1, 900)},
                 {"INSERT INTO fixed SELECT n, REPEAT(CHAR(65 + n % 26), n % 41), n, NULL FROM " + Numbers(901, 1500)}});
    // Dynamic rows with deleted blocks, holes reused by longer rows, rows grown by UPDATE
    // (both split over several blocks) and long values.
    t.push_back({"churned",
                 StoredRowKind::Dynamic,
                 {"id INT NOT NULL", "v VARCHAR(200)", "t TEXT", "b MEDIUMBLOB", "PRIMARY KEY (id)"},
                 "",
                 {"INSERT INTO churned SELECT n, CONCAT('v', n, REPEAT('a', n % 13)), IF(n % 4 = 0, NULL, "
                  "CONCAT('text ', n)), IF(n = 50, REPEAT(CONCAT('blob', CHAR(0), CHAR(255)), 20000), "
                  "IF(n % 9 = 0, UNHEX(REPEAT('01020304', n % 40)), NULL)) FROM " + Numbers(1, 400)},
                 {"DELETE FROM churned WHERE id % 5 = 0",
                  "INSERT INTO churned SELECT 1000 + n, CONCAT('long ', n, REPEAT('b', 100)), REPEAT(CHAR(97 + n % 26), "
                  "n % 300), NULL FROM " + Numbers(1, 150),
                  "UPDATE churned SET v = CONCAT(v, REPEAT('c', 120)), t = CONCAT(IFNULL(t, ''), REPEAT('d', 200)) "
                  "WHERE id % 7 = 1",
                  "UPDATE churned SET t = REPEAT('long text value ', 6000) WHERE id = 123"}});
    // Dynamic rows without deleted blocks (the index header stays usable): rows grown by
    // UPDATE are split, one value is longer than the window.
    t.push_back({"grown",
                 StoredRowKind::Dynamic,
                 {"id INT NOT NULL", "v VARCHAR(100)", "t MEDIUMTEXT", "PRIMARY KEY (id)"},
                 "",
                 {"INSERT INTO grown SELECT n, CONCAT('g', n), IF(n % 3 = 0, NULL, REPEAT('x', n % 50)) FROM " +
                  Numbers(1, 600)},
                 {"UPDATE grown SET v = CONCAT(v, REPEAT('u', 80)), t = REPEAT('y', 300) WHERE id % 11 = 2",
                  "UPDATE grown SET t = REPEAT('a long value ', 7000) WHERE id = 300"}});
    // Compressed by myisampack.
    t.push_back({"packed",
                 StoredRowKind::Compressed,
                 {"id INT NOT NULL", "v VARCHAR(60)", "t TEXT", "n INT", "PRIMARY KEY (id)"},
                 "",
                 {"INSERT INTO packed SELECT n, CONCAT('p', n, REPEAT('q', n % 30)), IF(n % 5 = 0, NULL, "
                  "REPEAT(CHAR(97 + n % 7), n % 200)), n * 13 FROM " + Numbers(1, 800)},
                 {},
                 true});
    return t;
}

struct Files
{
    QByteArray frm, myi, myd;
    bool hasMyi = true;
};

// A sound table as the server left it, with what the damage cases need to know of it.
struct SoundTable
{
    const SourceTable *spec = nullptr;
    Files files;
    QByteArray olderData;       // the data file before the later statements
    QStringList olderRows;      // the server's rows then
    QStringList rows;           // the server's rows (ServerRows form), sorted
    QStringList rowsInFileOrder; // the same rows, in the order their records lie in the file
    std::vector<CRecordPlace> places;
    QStringList columns, dataTypes;
};

// What a damage case did to the files, and what it leaves to expect.
struct DamageResult
{
    bool applies = true;
    std::vector<CRecordStretch> damaged; // bytes of the .MYD that changed (or went)
    int64_t cutAt = -1;                  // the .MYD ends here
    bool olderData = false;              // the rows to expect are those of the older copy
    // Set where the program is known to lose rows the damage did not touch: what it does
    // instead, which the case then checks it reports.
    const char *knownLoss = nullptr;
};

struct DamageCase
{
    const char *what;
    std::function<void(const SoundTable &, const std::vector<SoundTable> &, Files &, DamageResult &)> apply;
    // The tables it runs on, by the first letters of their names.
    const char *tables = "fcgp";
};

// The record at a fraction of the file's records.
const CRecordPlace &RecordAt(const SoundTable &t, double fraction)
{
    return t.places[std::min(t.places.size() - 1, size_t(double(t.places.size()) * fraction))];
}

void Fill(Files &f, DamageResult &r, int64_t at, int64_t length, const std::function<char(int64_t)> &byte)
{
    at = std::max<int64_t>(0, std::min<int64_t>(at, f.myd.size()));
    length = std::min<int64_t>(length, f.myd.size() - at);
    for (int64_t i = 0; i < length; ++i)
        f.myd[qsizetype(at + i)] = byte(i);
    r.damaged.push_back({at, at + length});
}

void Cut(Files &f, DamageResult &r, int64_t at)
{
    f.myd.truncate(qsizetype(at));
    r.cutAt = at;
}

char Garbage(int64_t i)
{
    return char((i * 2654435761u + 0x5A) >> 7);
}

void PutBe(QByteArray &b, int at, int n, uint64_t v)
{
    for (int i = n - 1; i >= 0; --i, v >>= 8)
        b[at + i] = char(v & 0xFF);
}

uint64_t GetBe(const QByteArray &b, int at, int n)
{
    uint64_t v = 0;
    for (int i = 0; i < n; ++i)
        v = (v << 8) | uint8_t(b[at + i]);
    return v;
}

std::vector<DamageCase> DamageCases()
{
    const auto page = [](const SoundTable &t, double fraction, int64_t size) {
        return (int64_t(double(t.files.myd.size()) * fraction) / size) * size;
    };
    std::vector<DamageCase> c;
    c.push_back({"data file cut in a record", [](const SoundTable &t, auto &, Files &f, DamageResult &r) {
                     const CRecordStretch &s = RecordAt(t, 0.6).stretches.front();
                     Cut(f, r, (s.start + s.end) / 2);
                 }});
    c.push_back({"data file cut in a block header", [](const SoundTable &t, auto &, Files &f, DamageResult &r) {
                     Cut(f, r, RecordAt(t, 0.4).stretches.front().start + 2);
                 }});
    c.push_back({"data file cut in its longest value", [](const SoundTable &t, auto &, Files &f, DamageResult &r) {
                     const CRecordStretch *longest = nullptr;
                     for (const CRecordPlace &p : t.places)
                         for (const CRecordStretch &s : p.stretches)
                             if (!longest || s.end - s.start > longest->end - longest->start)
                                 longest = &s;
                     Cut(f, r, longest->start + (longest->end - longest->start) * 3 / 4);
                 }});
    c.push_back({"a 4096-byte page zeroed", [page](const SoundTable &t, auto &, Files &f, DamageResult &r) {
                     Fill(f, r, page(t, 0.45, 4096), 4096, [](int64_t) { return '\0'; });
                 }});
    c.push_back({"a 512-byte sector zeroed", [page](const SoundTable &t, auto &, Files &f, DamageResult &r) {
                     Fill(f, r, page(t, 0.3, 512), 512, [](int64_t) { return '\0'; });
                 }});
    c.push_back({"a 4096-byte page of garbage", [page](const SoundTable &t, auto &, Files &f, DamageResult &r) {
                     Fill(f, r, page(t, 0.55, 4096), 4096, Garbage);
                 }});
    c.push_back({"two pages zeroed, the first at the start", [page](const SoundTable &t, auto &, Files &f, DamageResult &r) {
                     Fill(f, r, 0, 4096, [](int64_t) { return '\0'; });
                     Fill(f, r, page(t, 0.7, 4096), 4096, [](int64_t) { return '\0'; });
                 }});
    c.push_back({"a block header overwritten", [](const SoundTable &t, auto &, Files &f, DamageResult &r) {
                     const int64_t at = RecordAt(t, 0.5).stretches.front().start;
                     Fill(f, r, at, 3, [](int64_t i) { return i == 0 ? '\xEE' : 'A'; });
                 }});
    c.push_back({"a deleted block's links overwritten", [](const SoundTable &t, auto &, Files &f, DamageResult &r) {
                     // A deleted block lies between records and starts with 0.
                     std::vector<CRecordStretch> all;
                     for (const CRecordPlace &p : t.places)
                         all.insert(all.end(), p.stretches.begin(), p.stretches.end());
                     std::sort(all.begin(), all.end(), [](auto &a, auto &b) { return a.start < b.start; });
                     int64_t at = 0;
                     for (const CRecordStretch &s : all) {
                         if (s.start > at && f.myd[qsizetype(at)] == 0 && s.start - at >= 20) {
                             Fill(f, r, at + 4, 16, Garbage);
                             return;
                         }
                         at = std::max(at, s.end);
                     }
                     r.applies = false;
                 }});
    c.push_back({"data file extended with zeros", [](const SoundTable &, auto &, Files &f, DamageResult &) {
                     f.myd.append(QByteArray(70000, '\0'));
                 }});
    c.push_back({"data file of an older copy", [](const SoundTable &t, auto &, Files &f, DamageResult &r) {
                     if (t.olderData.isEmpty() || t.olderData == f.myd) {
                         r.applies = false;
                         return;
                     }
                     f.myd = t.olderData;
                     r.olderData = true;
                 }});
    c.push_back({"index missing", [](const SoundTable &, auto &, Files &f, DamageResult &) { f.hasMyi = false; }});
    c.push_back({"index zeroed", [](const SoundTable &, auto &, Files &f, DamageResult &) { f.myi.fill('\0'); }});
    c.push_back({"index cut in its state", [](const SoundTable &, auto &, Files &f, DamageResult &) { f.myi.truncate(100); }});
    c.push_back({"index counts more rows", [](const SoundTable &, auto &, Files &f, DamageResult &) {
                     PutBe(f.myi, 28, 8, GetBe(f.myi, 28, 8) + 40);
                 }});
    c.push_back({"index counts fewer rows", [](const SoundTable &, auto &, Files &f, DamageResult &) {
                     PutBe(f.myi, 28, 8, GetBe(f.myi, 28, 8) / 2);
                 }});
    c.push_back({"index gives a wrong data length", [](const SoundTable &, auto &, Files &f, DamageResult &) {
                     PutBe(f.myi, 68, 8, GetBe(f.myi, 68, 8) / 3);
                 }});
    c.push_back({"table not closed", [](const SoundTable &, auto &, Files &f, DamageResult &) {
                     PutBe(f.myi, 24, 2, 3);
                     f.myi[26] = char(f.myi[26] | 1);
                 }});
    c.push_back({"index of another table", [](const SoundTable &t, const std::vector<SoundTable> &all, Files &f,
                                              DamageResult &) {
                     const SoundTable &other = all[(size_t(&t - all.data()) + 1) % all.size()];
                     f.myi = other.files.myi;
                 }});
    c.push_back({"definition with its tail cut", [](const SoundTable &, auto &, Files &f, DamageResult &r) {
                     // The cut reaches into the field records: the columns' types are gone.
                     f.frm.truncate(f.frm.size() - 40);
                     r.knownLoss = "the definition cannot be read; reported not saved";
                 }});
    c.push_back({"definition with its last name cut", [](const SoundTable &, auto &, Files &f, DamageResult &) {
                     f.frm.truncate(f.frm.size() - 3);
                 }});
    c.push_back({"definition without its column names", [](const SoundTable &t, auto &, Files &f, DamageResult &r) {
                     // The names lie together, each ended by 0xFF, the first after one.
                     QByteArray names = "\xFF";
                     for (const QString &column : t.columns)
                         names += column.toLatin1() + "\xFF";
                     const qsizetype at = f.frm.indexOf(names);
                     if (at < 0) {
                         r.applies = false;
                         return;
                     }
                     for (qsizetype i = at + 1; i < at + names.size() - 1; ++i)
                         if (f.frm[i] != '\xFF')
                             f.frm[i] = '\0';
                 }});
    // Each case on the tables where it says something of its own (fixed, churned, grown,
    // packed), so that the suite stays short.
    const std::map<std::string, const char *> where{
        {"data file cut in a block header", "cgp"}, {"data file cut in its longest value", "cgp"},
        {"a 512-byte sector zeroed", "cg"},         {"a block header overwritten", "cgp"},
        {"a deleted block's links overwritten", "c"}, {"data file of an older copy", "fcg"},
        {"index zeroed", "fc"},                     {"index cut in its state", "gp"},
        {"index counts more rows", "fc"},           {"index counts fewer rows", "fgp"},
        {"index gives a wrong data length", "fp"},  {"table not closed", "cg"},
        {"definition with its tail cut", "fp"},     {"definition with its last name cut", "fc"},
        {"definition without its column names", "cp"}};
    for (DamageCase &d : c) {
        const auto it = where.find(d.what);
        if (it != where.end())
            d.tables = it->second;
    }
    return c;
}

// Random damage from a seed: a cut, zeroed pages and pages of garbage.
DamageCase SeededCase(uint64_t seed)
{
    return {"seeded", [seed](const SoundTable &t, auto &, Files &f, DamageResult &r) {
                std::mt19937_64 rng(seed * 7919 + std::hash<std::string>()(t.spec->name));
                const int64_t size = f.myd.size();
                const int what = int(rng() % 3);
                if (what == 0) {
                    Cut(f, r, int64_t(rng() % uint64_t(size)));
                    return;
                }
                for (int i = 0, n = 1 + int(rng() % 3); i < n; ++i) {
                    const int64_t length = (rng() % 2) ? 512 : 4096;
                    const int64_t at = int64_t(rng() % uint64_t(size)) / length * length;
                    if (what == 1)
                        Fill(f, r, at, length, [](int64_t) { return '\0'; });
                    else
                        Fill(f, r, at, length, [&rng](int64_t) { return char(rng()); });
                }
            }};
}

QStringList DataTypes(const TestServer &server, const QString &db, const QString &table)
{
    return server.Query("SELECT data_type FROM information_schema.columns WHERE table_schema='" + db +
                        "' AND table_name='" + table + "' ORDER BY ordinal_position");
}

bool WriteTableFiles(const QString &folder, const QString &name, const Files &f)
{
    const QString stem = folder + "/" + name;
    QFile::remove(stem + ".MYI");
    return WriteFileBytes(stem + ".frm", f.frm) && WriteFileBytes(stem + ".MYD", f.myd) &&
           (!f.hasMyi || WriteFileBytes(stem + ".MYI", f.myi));
}

// The rows of a saved table as the server reads them, by the columns named (none: by its
// own column names, which a definition without names makes up); none when it was not made.
QStringList SavedRows(const TestServer &server, const QString &db, const QString &table, QStringList columns)
{
    if (columns.isEmpty())
        columns = ColumnNames(server, db, table);
    if (columns.isEmpty())
        return {};
    return ServerRows(server, db, table, columns);
}

// What one reading gave against what was to be expected of it.
struct Reading
{
    const char *how;
    QStringList rows;
    QString outcome; // the summary row ("" for the preview)
    QString log;
};

struct Verdict
{
    int missingUntouched = 0; // rows the damage did not touch that did not come back
    int lost = 0;             // rows of the sound table that did not come back
    int extra = 0;            // rows that are none of the sound table's
    QString firstMissing;
};

Verdict Judge(const QStringList &got, const QStringList &untouched, const QStringList &all)
{
    Verdict v;
    std::multiset<QString> gotSet(got.begin(), got.end());
    const std::set<QString> allSet(all.begin(), all.end());
    for (const QString &row : untouched) {
        auto it = gotSet.find(row);
        if (it == gotSet.end()) {
            if (v.missingUntouched++ == 0)
                v.firstMissing = row.left(200);
        }
    }
    for (const QString &row : all)
        if (gotSet.find(row) == gotSet.end())
            ++v.lost;
    for (const QString &row : got)
        if (allSet.find(row) == allSet.end())
            ++v.extra;
    return v;
}

} // namespace

class DamageDifferential : public CServerDatabasesTest
{
protected:
    DamageDifferential() : CServerDatabasesTest({kSrc, kScript, kServer}) {}

    // Makes the source tables and reads what the cases need of them.
    void MakeSoundTables()
    {
        ASSERT_TRUE(RecreateDatabase(server, kSrc));
        const QString folder = server.dataDir + "/" + kSrc;
        ScopedTempDir frmDir;
        for (const SourceTable &spec : m_specs) {
            SoundTable t;
            t.spec = &spec;
            ASSERT_TRUE(MakeSourceTable(server, kSrc, spec.name, spec.columns, spec.options, spec.first, frmDir.path()));
            ASSERT_TRUE(FlushSourceTables(server, kSrc));
            t.columns = ColumnNames(server, kSrc, spec.name);
            t.olderData = ReadFileBytes(folder + "/" + spec.name + ".MYD");
            t.olderRows = ServerRows(server, kSrc, spec.name, t.columns);
            QString error;
            for (const QString &sql : spec.later)
                ASSERT_TRUE(server.Exec("SET sql_mode=''; " + sql, kSrc, &error)) << error.toStdString();
            ASSERT_TRUE(FlushSourceTables(server, kSrc));
            if (spec.compress) {
                ASSERT_NO_FATAL_FAILURE(CompressTable(folder, spec.name));
                ASSERT_TRUE(FlushSourceTables(server, kSrc));
                t.olderData.clear();
            }
            t.dataTypes = DataTypes(server, kSrc, spec.name);
            t.rows = ServerRows(server, kSrc, spec.name, t.columns);
            t.files.frm = ReadFileBytes(folder + "/" + spec.name + ".frm");
            t.files.myi = ReadFileBytes(folder + "/" + spec.name + ".MYI");
            t.files.myd = ReadFileBytes(folder + "/" + spec.name + ".MYD");
            QString why;
            ASSERT_TRUE(RecordPlaces(t.files.myd, t.files.myi, spec.kind, t.places, &why))
                << spec.name << ": " << why.toStdString();
            ASSERT_EQ(int(t.places.size()), t.rows.size()) << spec.name;
            m_tables.push_back(std::move(t));
        }
        // The rows in file order: the preview of the sound files, which must be the
        // server's reading.
        for (SoundTable &t : m_tables) {
            ScopedTempDir copy;
            ASSERT_TRUE(WriteTableFiles(copy.path(), t.spec->name, t.files));
            CTableDefinition definition;
            ASSERT_EQ(definition.LoadTableDefinition(copy.path() + "/" + t.spec->name + ".MYI"), 0);
            CCapturePane pane(definition);
            g_bRetrieving = 1;
            RetrieveTableRecords(pane, copy.path() + "/" + t.spec->name + ".MYI");
            g_bRetrieving = 0;
            ASSERT_EQ(PreviewRows(pane.sink.rows, t.dataTypes), t.rows) << t.spec->name << ": the sound preview";
            for (const CapturedRow &row : pane.sink.rows)
                t.rowsInFileOrder << PreviewRows({row}, t.dataTypes).value(0);
        }
    }

    // The preview and both saves of one damaged table.
    std::vector<Reading> Read(const SoundTable &t, const QString &folder, bool definitionIntact)
    {
        std::vector<Reading> readings;
        const QString name = t.spec->name;
        const QString index = folder + "/" + name + ".MYI";
        {
            CTableDefinition definition;
            Reading r{"preview", {}, {}, {}};
            if (definition.LoadTableDefinition(index) == 0) {
                CCapturePane pane(definition);
                pane.sink.keepAbandoned = false;
                g_bRetrieving = 1;
                RetrieveTableRecords(pane, index);
                g_bRetrieving = 0;
                r.rows = PreviewRows(pane.sink.rows, t.dataTypes);
            } else {
                r.outcome = "no definition";
            }
            readings.push_back(r);
        }
        {
            ScopedTempDir out;
            BothWaysOutcome saved;
            SaveTablesBothWays(server, folder, folder, {name}, out.path(), kScript, kServer, &saved);
            const QStringList columns = definitionIntact ? t.columns : QStringList();
            readings.push_back({"script", SavedRows(server, kScript, name, columns), saved.script.value(0), saved.scriptLog});
            readings.push_back({"server", SavedRows(server, kServer, name, columns), saved.server.value(0), saved.serverLog});
        }
        return readings;
    }

    // Runs every case on every table it applies to; the failures name the case.
    void RunCases(const std::vector<DamageCase> &cases)
    {
        for (const DamageCase &damage : cases) {
            for (const SoundTable &t : m_tables) {
                if (!std::strchr(damage.tables, t.spec->name[0]))
                    continue;
                if (!qEnvironmentVariable("DRAVOLIN_DAMAGE_ONLY").isEmpty() &&
                    !(QString(damage.what) + " of " + t.spec->name).contains(qEnvironmentVariable("DRAVOLIN_DAMAGE_ONLY")))
                    continue;
                SCOPED_TRACE(std::string(damage.what) + " of " + t.spec->name);
                Files files = t.files;
                DamageResult result;
                damage.apply(t, m_tables, files, result);
                if (!result.applies)
                    continue;
                ScopedTempDir folder;
                ASSERT_TRUE(WriteTableFiles(folder.path(), t.spec->name, files));
                const QStringList all = result.olderData ? t.olderRows : t.rows;
                QStringList untouched;
                int touched = 0;
                if (result.olderData) {
                    untouched = t.olderRows;
                } else {
                    for (size_t i = 0; i < t.places.size(); ++i) {
                        const CRecordPlace &p = t.places[i];
                        const bool cut = result.cutAt >= 0 && p.End() > result.cutAt;
                        const bool hit = std::any_of(result.damaged.begin(), result.damaged.end(),
                                                     [&](const CRecordStretch &d) { return p.Overlaps(d.start, d.end); });
                        if (!cut && !hit)
                            untouched << t.rowsInFileOrder[int(i)];
                        else
                            ++touched;
                    }
                }
                if (qEnvironmentVariableIsSet("DRAVOLIN_DAMAGE_DEBUG")) {
                    for (size_t i = 0; i < t.places.size(); ++i) {
                        const CRecordPlace &p = t.places[i];
                        bool near = false;
                        for (const CRecordStretch &d : result.damaged)
                            near = near || p.Overlaps(d.start - 3000, d.end + 3000);
                        if (!near && !t.rowsInFileOrder[int(i)].startsWith("313233\t"))
                            continue;
                        std::printf("record %zu %s:", i, t.rowsInFileOrder[int(i)].left(12).toStdString().c_str());
                        for (const CRecordStretch &s : p.stretches)
                            std::printf(" [%lld,%lld)", (long long)s.start, (long long)s.end);
                        std::printf("\n");
                    }
                    for (const CRecordStretch &d : result.damaged)
                        std::printf("damaged [%lld,%lld)\n", (long long)d.start, (long long)d.end);
                }
                for (const Reading &r : Read(t, folder.path(), files.frm == t.files.frm)) {
                    const Verdict v = Judge(r.rows, untouched, all);
                    std::printf("%-44s %-8s %-7s rows %4lld untouched %4lld got %4lld missing %3d lost %3d extra %3d  %s\n",
                                damage.what, t.spec->name, r.how, (long long)all.size(), (long long)untouched.size(),
                                (long long)r.rows.size(), v.missingUntouched, v.lost, v.extra,
                                r.outcome.toStdString().c_str());
                    if (!r.log.isEmpty())
                        std::printf("    log: %s\n", r.log.left(300).replace("\r\n", " | ").toStdString().c_str());
                    const bool preview = QString(r.how) == "preview";
                    if (!result.knownLoss) {
                        // Every row the damage left alone comes back as the server read it.
                        EXPECT_EQ(v.missingUntouched, 0) << r.how << ": first " << v.firstMissing.toStdString();
                        // A damaged row may come back with what its bytes now hold; no more.
                        EXPECT_LE(v.extra, touched) << r.how;
                    }
                    // A save that has fewer rows than the table had does not say it saved it.
                    if (!preview && r.rows.size() < all.size()) {
                        EXPECT_NE(r.outcome, "Table Saved") << r.how << ": " << (all.size() - r.rows.size()) << " rows lost";
                        EXPECT_NE(r.outcome, "Table Script Saved")
                            << r.how << ": " << (all.size() - r.rows.size()) << " rows lost";
                    }
                }
            }
        }
    }

    std::vector<SourceTable> m_specs = SourceTables();
    std::vector<SoundTable> m_tables;
};

TEST_F(DamageDifferential, UntouchedRowsComeBackAndLossesAreReported)
{
    REQUIRE_SERVER();
    ASSERT_NO_FATAL_FAILURE(MakeSoundTables());
    std::vector<DamageCase> cases = DamageCases();
    const QString range = qEnvironmentVariable("DRAVOLIN_DAMAGE_SEEDS");
    if (!range.isEmpty()) {
        const uint64_t first = range.section(':', 0, 0).toULongLong();
        const uint64_t count = std::max<uint64_t>(1, range.section(':', 1, 1).toULongLong());
        for (uint64_t s = first; s < first + count; ++s)
            cases.push_back(SeededCase(s));
    }
    RunCases(cases);
}

// Random damage against a repair. Each table the server wrote is damaged in a copy (512
// random bytes at one place, a zeroed 4 KB page, 64 scattered byte flips, or the file cut;
// and in named cases a 4 KB page copied within the file, or an index counting fewer rows),
// read by the program with and without its .MYI, and repaired in another copy by
// myisamchk --safe-recover, whose table the server then reads. Every row the repair keeps
// whole the program keeps too, it makes up no row the repair does not, and a reading that
// came back short is not reported whole.
//
// DRAVOLIN_REPAIR_SWEEP=first:count runs that many seeds (each case: one table, one damage,
// with and without the .MYI) instead of the few of a normal run, reading the preview only
// (the saves give the preview's rows, which the normal run checks), and prints the totals.
namespace {

// A sweep by hand has databases of its own, so a normal run can go on beside it.
QString RepairDb(const char *what)
{
    return QString(qEnvironmentVariableIsSet("DRAVOLIN_REPAIR_SWEEP") ? "dmg_sweep_%1" : "dmg_repair_%1").arg(what);
}
const QString kRepSrc = RepairDb("src");
const QString kRepFixed = RepairDb("fixed");
const QString kRepScript = RepairDb("script");
const QString kRepServer = RepairDb("server");

std::vector<CSourceTableSpec> RepairTables()
{
    return {
        {"rvarchar", {"a INT", "b VARCHAR(200)"}, "",
         {"INSERT INTO rvarchar SELECT seq, REPEAT('x', seq % 150) FROM seq_1_to_3000"}},
        {"rsplit", {"id INT NOT NULL", "v VARCHAR(250)", "n INT", "PRIMARY KEY (id)"}, "",
         {"INSERT INTO rsplit SELECT seq, CONCAT('v', seq, REPEAT('a', seq % 30)), seq * 3 FROM seq_1_to_2500",
          "DELETE FROM rsplit WHERE id % 7 = 0",
          "UPDATE rsplit SET v = CONCAT(v, REPEAT('u', 120 + id % 50)) WHERE id % 5 = 1",
          "INSERT INTO rsplit SELECT 5000 + seq, REPEAT('n', seq % 200), NULL FROM seq_1_to_400"}},
        {"rtext", {"id INT NOT NULL", "t TEXT", "b BLOB", "PRIMARY KEY (id)"}, "",
         {"INSERT INTO rtext SELECT seq, REPEAT(CONCAT('text', seq % 10), seq % 90), "
          "IF(seq % 3 = 0, NULL, UNHEX(REPEAT(HEX(seq), seq % 40))) FROM seq_1_to_1500"}},
        {"rfixed", {"id INT NOT NULL", "c CHAR(20)", "n INT", "d DATE", "PRIMARY KEY (id)"}, "ROW_FORMAT=FIXED",
         {"INSERT INTO rfixed SELECT seq, CONCAT('c', seq), IF(seq % 9 = 0, NULL, seq * 5), "
          "DATE_ADD('2001-01-01', INTERVAL seq DAY) FROM seq_1_to_3000",
          "DELETE FROM rfixed WHERE id % 13 = 0"}},
        {"rmany", {"id INT NOT NULL", "t TEXT", "PRIMARY KEY (id)"}, "",
         {"INSERT INTO rmany SELECT seq, CONCAT('m', seq) FROM seq_1_to_600",
          "UPDATE rmany SET t = CONCAT(t, REPEAT('g', 60)) WHERE id % 3 = 0",
          "INSERT INTO rmany SELECT 1000 + seq, REPEAT('f', seq % 50) FROM seq_1_to_200",
          "UPDATE rmany SET t = CONCAT(t, REPEAT('h', 90)) WHERE id % 3 = 0",
          "INSERT INTO rmany SELECT 2000 + seq, REPEAT('e', seq % 70) FROM seq_1_to_200",
          "UPDATE rmany SET t = CONCAT(t, REPEAT('i', 150)) WHERE id % 3 = 0"}},
        {"rsum", {"id INT NOT NULL", "v VARCHAR(100)", "t TEXT", "PRIMARY KEY (id)"}, "CHECKSUM=1",
         {"INSERT INTO rsum SELECT seq, CONCAT('s', seq, REPEAT('k', seq % 60)), IF(seq % 4 = 0, NULL, "
          "REPEAT('w', seq % 120)) FROM seq_1_to_2000"}},
    };
}

// The first four are what a seed picks; the others are named by the cases that use them.
enum class RepairDamage { Random512, ZeroPage, Flips64, Cut, CopiedPage, StaleIndex };
const char *const kRepairDamageNames[] = {"512 random bytes", "a zeroed 4 KB page", "64 byte flips", "cut",
                                          "a 4 KB page copied", "a stale index"};

// One case: the table (index into RepairTables) and the damage.
struct RepairCase
{
    uint64_t seed;
    size_t table;
    RepairDamage kind;
};

RepairCase SeedCase(uint64_t seed, size_t tables)
{
    return {seed, size_t(seed % tables), RepairDamage((seed / tables) % 4)};
}

void DamageFiles(Files &f, RepairDamage kind, std::mt19937_64 &rng)
{
    QByteArray &myd = f.myd;
    const int64_t size = myd.size();
    switch (kind) {
    case RepairDamage::Random512: {
        const int64_t at = int64_t(rng() % uint64_t(std::max<int64_t>(1, size - 512)));
        for (int64_t i = at; i < std::min(size, at + 512); ++i)
            myd[qsizetype(i)] = char(rng());
        break;
    }
    case RepairDamage::ZeroPage: {
        const int64_t at = int64_t(rng() % uint64_t(size)) / 4096 * 4096;
        for (int64_t i = at; i < std::min(size, at + 4096); ++i)
            myd[qsizetype(i)] = 0;
        break;
    }
    case RepairDamage::Flips64:
        for (int i = 0; i < 64; ++i) {
            const qsizetype at = qsizetype(rng() % uint64_t(size));
            myd[at] = char(myd[at] ^ char(1 + rng() % 255));
        }
        break;
    case RepairDamage::Cut:
        myd.truncate(qsizetype(rng() % uint64_t(size)));
        break;
    case RepairDamage::CopiedPage: {
        // A page of the file written over another page of it (a misdirected write): the
        // rows inside it are copies of rows elsewhere.
        const int64_t pages = size / 4096;
        const int64_t from = int64_t(rng() % uint64_t(pages)) * 4096;
        int64_t to = int64_t(rng() % uint64_t(pages)) * 4096;
        if (to == from)
            to = (to + 4096) % (pages * 4096);
        myd.replace(qsizetype(to), 4096, myd.mid(qsizetype(from), 4096));
        break;
    }
    case RepairDamage::StaleIndex: {
        // The index's state from before the last rows were written (a crash before it was
        // written back): it counts fewer rows than the data file holds.
        uint64_t count = 0;
        for (int i = 0; i < 8; ++i)
            count = (count << 8) | uint8_t(f.myi[28 + i]);
        count = count * (50 + rng() % 40) / 100;
        for (int i = 7; i >= 0; --i, count >>= 8)
            f.myi[28 + i] = char(count & 0xFF);
        break;
    }
    }
}

// How many rows of got are the sound table's (as a multiset), and how many are not.
struct RowCounts
{
    int intact = 0;
    int madeUp = 0;
};

RowCounts CountRows(const QStringList &got, const QStringList &sound)
{
    RowCounts c;
    std::multiset<QString> left(sound.begin(), sound.end());
    for (const QString &row : got) {
        const auto it = left.find(row);
        if (it != left.end()) {
            left.erase(it);
            ++c.intact;
        } else {
            ++c.madeUp;
        }
    }
    return c;
}

QString Myisamchk()
{
    for (const QString &candidate : {QStringLiteral("/usr/bin/myisamchk"), QStringLiteral("/usr/sbin/myisamchk"),
                                     QStringLiteral("/usr/local/bin/myisamchk")})
        if (QFile::exists(candidate))
            return candidate;
    return QString();
}

} // namespace

class RepairDifferential : public CServerDatabasesTest
{
protected:
    RepairDifferential() : CServerDatabasesTest({kRepSrc, kRepFixed, kRepScript, kRepServer}) {}

    struct Totals
    {
        int64_t cases = 0, sound = 0, program = 0, repair = 0, programMadeUp = 0, repairMadeUp = 0;
        int64_t beaten = 0, worstGap = 0;
        QString worst;
    };

    // The repair's rows of the damaged table files f.
    QStringList RepairedRows(const char *name, const Files &f, const QStringList &columns)
    {
        const QString folder = server.dataDir + "/" + kRepFixed;
        server.Exec(QString("DROP TABLE IF EXISTS `%1`").arg(name), kRepFixed);
        server.Exec("FLUSH TABLES", kRepFixed);
        if (!WriteTableFiles(folder, name, f))
            return {};
        QProcess chk;
        chk.start(Myisamchk(), {"--no-defaults", "--safe-recover", "--silent", "--silent", folder + "/" + name});
        chk.waitForFinished(120000);
        if (qEnvironmentVariableIsSet("DRAVOLIN_DAMAGE_DEBUG"))
            std::printf("myisamchk: %d %s %s\n", chk.exitCode(), chk.readAllStandardOutput().constData(),
                        chk.readAllStandardError().constData());
        server.Exec("FLUSH TABLES", kRepFixed);
        return ServerRows(server, kRepFixed, name, columns);
    }

    QStringList PreviewOf(const QString &folder, const char *name, const QStringList &dataTypes, QString *info)
    {
        return PreviewRows(PreviewTableRows(folder + "/" + name + ".MYI", info), dataTypes);
    }

    void RunSeeds(const std::vector<uint64_t> &seeds, bool sweep, const std::vector<RepairCase> &named = {})
    {
        ASSERT_FALSE(Myisamchk().isEmpty()) << "myisamchk is not installed";
        ASSERT_TRUE(RecreateDatabase(server, kRepFixed));
        ScopedTempDir frmDir;
        const std::vector<CSourceTableSpec> specs = RepairTables();
        ASSERT_TRUE(MakeSourceTables(server, kRepSrc, specs, frmDir.path()));
        struct Sound
        {
            const char *name;
            Files files;
            QStringList rows, columns, dataTypes;
        };
        std::vector<Sound> tables;
        for (const CSourceTableSpec &spec : specs) {
            Sound t{spec.name, {}, {}, {}, {}};
            const QString stem = server.dataDir + "/" + kRepSrc + "/" + spec.name;
            t.files.frm = ReadFileBytes(stem + ".frm");
            t.files.myi = ReadFileBytes(stem + ".MYI");
            t.files.myd = ReadFileBytes(stem + ".MYD");
            t.columns = ColumnNames(server, kRepSrc, spec.name);
            t.dataTypes = DataTypes(server, kRepSrc, spec.name);
            t.rows = ServerRows(server, kRepSrc, spec.name, t.columns);
            tables.push_back(t);
        }
        Totals totals;
        std::vector<RepairCase> cases;
        for (uint64_t seed : seeds)
            cases.push_back(SeedCase(seed, tables.size()));
        cases.insert(cases.end(), named.begin(), named.end());
        for (const RepairCase &c : cases) {
            const uint64_t seed = c.seed;
            std::mt19937_64 rng(seed * 1000003 + 17);
            const Sound &t = tables[c.table];
            const RepairDamage kind = c.kind;
            Files damaged = t.files;
            DamageFiles(damaged, kind, rng);
            const QByteArray &myd = damaged.myd;
            SCOPED_TRACE(QString("seed %1: %2 of %3").arg(seed).arg(kRepairDamageNames[int(kind)]).arg(t.name).toStdString());
            if (qEnvironmentVariableIsSet("DRAVOLIN_DAMAGE_DEBUG")) {
                WriteFileBytes(QString("/tmp/%1.sound.MYD").arg(t.name), t.files.myd);
                WriteFileBytes(QString("/tmp/%1.damaged.MYD").arg(t.name), myd);
            }
            const QStringList repaired = RepairedRows(t.name, damaged, t.columns);
            const RowCounts repair = CountRows(repaired, t.rows);
            for (bool withIndex : {true, false}) {
                ScopedTempDir folder;
                Files f = damaged;
                f.hasMyi = withIndex;
                ASSERT_TRUE(WriteTableFiles(folder.path(), t.name, f));
                std::vector<Reading> readings;
                QString info;
                readings.push_back({"preview", PreviewOf(folder.path(), t.name, t.dataTypes, &info), {}, {}});
                if (!sweep) {
                    ScopedTempDir out;
                    BothWaysOutcome saved;
                    SaveTablesBothWays(server, folder.path(), folder.path(), {t.name}, out.path(), kRepScript,
                                       kRepServer, &saved);
                    readings.push_back({"script", SavedRows(server, kRepScript, t.name, t.columns),
                                        saved.script.value(0), saved.scriptLog});
                    readings.push_back({"server", SavedRows(server, kRepServer, t.name, t.columns),
                                        saved.server.value(0), saved.serverLog});
                }
                for (const Reading &r : readings) {
                    const RowCounts got = CountRows(r.rows, t.rows);
                    const bool preview = QString(r.how) == "preview";
                    std::printf("seed %4llu %-18s %-9s %s %-7s sound %4lld repair %4d/%d made up   program %4d/%d made up  %s\n",
                                (unsigned long long)seed, kRepairDamageNames[int(kind)], t.name,
                                withIndex ? "MYI   " : "no MYI", r.how, (long long)t.rows.size(), repair.intact,
                                repair.madeUp, got.intact, got.madeUp, r.outcome.toStdString().c_str());
                    EXPECT_GE(got.intact, repair.intact) << r.how << (withIndex ? " with" : " without") << " the .MYI";
                    if (qEnvironmentVariableIsSet("DRAVOLIN_DAMAGE_DEBUG") && preview) {
                        const std::multiset<QString> gotSet(r.rows.begin(), r.rows.end());
                        for (const QString &row : repaired)
                            if (gotSet.find(row) == gotSet.end())
                                std::printf("  repair only: %s\n", row.left(60).toStdString().c_str());
                        // Which of them are made up, and whether a made-up one repeats the first
                        // column (the key) of another row (a repair rebuilding a unique key drops
                        // one of the two).
                        const std::multiset<QString> repSet(repaired.begin(), repaired.end());
                        const std::set<QString> soundSet(t.rows.begin(), t.rows.end());
                        std::multiset<QString> keys;
                        for (const QString &row : r.rows)
                            keys.insert(row.section('\t', 0, 0));
                        for (const QString &row : r.rows)
                            if (repSet.find(row) == repSet.end())
                                std::printf("  program only%s: %s\n",
                                            soundSet.count(row) ? "" :
                                            keys.count(row.section('\t', 0, 0)) > 1 ? " (made up, key repeated)" :
                                                                                       " (made up)",
                                            row.left(60).toStdString().c_str());
                        std::printf("  %s\n", info.toStdString().c_str());
                    }
                    // Rows made up of damaged bytes: no more than the repair keeps. (A garbage value
                    // can read differently in each, so they are counted, not matched. The preview
                    // also shows rows whose key another row has, which a load refuses as the
                    // repair does: its count is reported, not judged.)
                    if (!preview) {
                        EXPECT_LE(got.madeUp, repair.madeUp)
                            << r.how << (withIndex ? " with" : " without") << " the .MYI: rows made up";
                    }
                    if (preview) {
                        ++totals.cases;
                        totals.sound += t.rows.size();
                        totals.program += got.intact;
                        totals.repair += repair.intact;
                        totals.programMadeUp += got.madeUp;
                        totals.repairMadeUp += repair.madeUp;
                        if (got.intact > repair.intact)
                            ++totals.beaten;
                        if (repair.intact - got.intact > totals.worstGap) {
                            totals.worstGap = repair.intact - got.intact;
                            totals.worst = QString("seed %1 %2").arg(seed).arg(t.name);
                        }
                        continue;
                    }
                    // Fewer rows than the table had: the save does not say it saved it.
                    if (r.rows.size() < t.rows.size()) {
                        EXPECT_NE(r.outcome, "Table Saved") << r.how;
                        EXPECT_NE(r.outcome, "Table Script Saved") << r.how;
                        EXPECT_FALSE(r.log.isEmpty()) << r.how;
                    }
                }
            }
        }
        std::printf("cases %lld: sound rows %lld, intact rows kept: program %lld, repair %lld; made up: program %lld, "
                    "repair %lld; program ahead in %lld cases; worst shortfall %lld (%s)\n",
                    (long long)totals.cases, (long long)totals.sound, (long long)totals.program,
                    (long long)totals.repair, (long long)totals.programMadeUp, (long long)totals.repairMadeUp,
                    (long long)totals.beaten, (long long)totals.worstGap, totals.worst.toStdString().c_str());
    }
};

TEST_F(RepairDifferential, KeepsEveryRowTheRepairKeepsAndMakesNoneUp)
{
    REQUIRE_SERVER();
    const QString sweep = qEnvironmentVariable("DRAVOLIN_REPAIR_SWEEP");
    if (!sweep.isEmpty()) {
        const uint64_t first = sweep.section(':', 0, 0).toULongLong();
        std::vector<uint64_t> seeds(std::max<uint64_t>(1, sweep.section(':', 1, 1).toULongLong()));
        for (size_t i = 0; i < seeds.size(); ++i)
            seeds[i] = first + i;
        RunSeeds(seeds, true);
        return;
    }
    // Every table under two damage kinds, every kind on three tables: seed s damages table
    // s % 6 in kind (s / 6) % 4. Seed 1068 flips the tail length of a row whose row reads
    // whole: the repair drops that row and keeps the two behind it, which the length it
    // claims runs into. Seed 1507 cuts the file inside the filler after its last row, whose
    // bytes are all there.
    // Then a page copied within the file of a table without a key (rvarchar: every row
    // kept) and of keyed tables (the copies saved once), and an index counting fewer rows
    // than the file holds (every row shown and saved).
    RunSeeds({0, 7, 14, 21, 12, 19, 2, 9, 16, 23, 4, 11, 1068, 1507}, false,
             {{3001, 0, RepairDamage::CopiedPage},
              {3002, 1, RepairDamage::CopiedPage},
              {3003, 3, RepairDamage::CopiedPage},
              {3004, 1, RepairDamage::StaleIndex},
              {3005, 3, RepairDamage::StaleIndex}});
}
