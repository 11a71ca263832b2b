// Tables whose data files the server has reworked: rows deleted and their holes reused by
// longer rows, rows grown by UPDATE (both leave records split over several blocks), and
// fixed rows deleted but not yet reused. Every row the files hold is saved whole, as
// scripts loaded by the mariadb client and straight into the server, whether the index
// header can be trusted or not.
#include "saving/ado_connection.h"
#include "saving/save_settings.h"
#include "support/file_bytes.h"
#include "support/save_runner.h"
#include "support/saved_scripts_load.h"
#include "support/server_databases_fixture.h"
#include "support/source_tables.h"
#include "support/test_env.h"
#include "tablefiles/datafile/myi_header.h"
#include "tablefiles/datafile/row_block_walker.h"
#include "tablefiles/definition/table_definition.h"

#include <QFile>

#include <algorithm>
#include <cstring>
#include <functional>
#include <iterator>

namespace {

const char *const kSrc = "sfx_split_src";

struct SourceTable : CSourceTableSpec
{
    int splitRows; // at least this many records of the data file are split over several blocks
};

// Numbers 1..n for INSERT ... SELECT.
QString Numbers(int n)
{
    return QString("(WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s WHERE n < %1) SELECT n FROM s) q")
        .arg(n);
}

std::vector<SourceTable> SourceTables()
{
    std::vector<SourceTable> t;
    // Enough rows to cross the 64 KB window several times. Every third row is deleted and
    // its hole taken by a longer row, which continues elsewhere; then rows grow by UPDATE.
    t.push_back({"reused",
                 {"id INT NOT NULL", "v VARCHAR(200)", "t TEXT", "n INT", "PRIMARY KEY (id)"},
                 "",
                 {"INSERT INTO reused SELECT n, CONCAT('r', n, REPEAT('a', n % 7)), IF(n % 5 = 0, NULL, "
                  "CONCAT('t', n)), n * 3 FROM " + Numbers(1500),
                  "DELETE FROM reused WHERE id % 3 = 0",
                  "INSERT INTO reused SELECT 10000 + n, CONCAT('long', n, REPEAT('b', 120)), REPEAT(CHAR(65 + n % 26), "
                  "n % 400), NULL FROM " + Numbers(520),
                  "UPDATE reused SET v = CONCAT(v, REPEAT('c', 150)), t = CONCAT(IFNULL(t, ''), REPEAT('d', 300)) "
                  "WHERE id % 7 = 1 AND id < 1400",
                  "UPDATE reused SET t = REPEAT(CONCAT(X'E9', ',', X'5C', X'00'), 900) WHERE id = 10001"},
                 100});
    // Holes left open: deleted blocks between the rows and at the start of the file.
    t.push_back({"holes",
                 {"id INT NOT NULL", "v VARCHAR(60)", "b BLOB", "PRIMARY KEY (id)"},
                 "",
                 {"INSERT INTO holes SELECT n, REPEAT('h', n % 50), IF(n % 4 = 0, NULL, UNHEX(REPEAT('0D0A2C', n % 30))) "
                  "FROM " + Numbers(400),
                  "DELETE FROM holes WHERE id % 5 IN (0, 1) OR id < 20",
                  "UPDATE holes SET v = REPEAT('g', 60), b = REPEAT('x', 150) WHERE id % 23 = 2"},
                 5});
    // Fixed rows, some deleted and not reused.
    t.push_back({"fixed",
                 {"id INT NOT NULL", "c CHAR(12)", "n INT", "d DATE", "PRIMARY KEY (id)"},
                 "ROW_FORMAT=FIXED",
                 {"INSERT INTO fixed SELECT n, CONCAT('f', n), IF(n % 6 = 0, NULL, n - 700), "
                  "DATE_ADD('2001-01-01', INTERVAL n DAY) FROM " + Numbers(3000),
                  "DELETE FROM fixed WHERE id % 4 = 0 OR id = 1 OR id BETWEEN 1200 AND 1300"},
                 0});
    return t;
}

// The names of the source tables, for loading their saved scripts.
QStringList TableNames()
{
    QStringList names;
    for (const SourceTable &spec : SourceTables())
        names << spec.name;
    return names;
}

// The rows of the saved table against the source's: what is missing and what is extra.
void ExpectSameRows(const TestServer &server, const QString &db, const char *table, const char *mode)
{
    const QStringList saved = SortedRows(server, db, table);
    const QStringList source = SortedRows(server, kSrc, table);
    QStringList missing, extra;
    std::set_difference(source.begin(), source.end(), saved.begin(), saved.end(), std::back_inserter(missing));
    std::set_difference(saved.begin(), saved.end(), source.begin(), source.end(), std::back_inserter(extra));
    EXPECT_TRUE(missing.isEmpty() && extra.isEmpty())
        << mode << " " << table << ": " << source.size() << " rows, " << saved.size() << " saved; " << missing.size()
        << " missing (first: " << missing.value(0).left(120).toStdString() << "), " << extra.size()
        << " extra (first: " << extra.value(0).left(120).toStdString() << ")";
}

// How the copy of a table's .MYI is made from the server's.
struct HeaderVariant
{
    const char *what;
    bool usable; // what the header pass is expected to say
    std::function<void(QByteArray &)> change;
};

std::vector<HeaderVariant> HeaderVariants()
{
    return {
        // The deleted-record link cleared: the layout is trusted and the rows are read by it.
        {"header usable", true, [](QByteArray &b) { std::memset(b.data() + 52, 0xFF, 8); }},
        // The deleted-record link set: the rows are read by the definition alone.
        {"deleted link set", false, [](QByteArray &b) { b[59] = 0; }},
        // Cut before the end of its base information, with a header that looks sound.
        {"cut short", false, [](QByteArray &b) {
             std::memset(b.data() + 52, 0xFF, 8);
             b.truncate(200);
         }},
    };
}

// Counts the rows of a data file whose records are split over several blocks.
int SplitRowCount(const QString &dataPath, const CTableDefinition &definition)
{
    CRowBlockWalker walker;
    walker.SetFollowSplitRows(true);
    walker.DefinitionPass(definition.m_columns);
    if (!walker.OpenDataFile(dataPath))
        return -1;
    walker.Start();
    int count = 0;
    while (walker.NextRowStart()) {
        if (walker.Header().bSplit)
            ++count;
        walker.Advance(RowDecoderKind::Dynamic, walker.Position(), 0);
        if (walker.Finished())
            break;
    }
    walker.Close();
    return count;
}

// Copies each table's .MYD and its changed .MYI into folder.
bool CopyWithHeader(const TestServer &server, const QString &folder, const HeaderVariant &variant)
{
    for (const SourceTable &spec : SourceTables()) {
        const QString from = server.dataDir + "/" + kSrc + "/" + spec.name;
        const QString to = folder + "/" + spec.name;
        if (!QFile::copy(from + ".MYD", to + ".MYD"))
            return false;
        QByteArray index = ReadFileBytes(from + ".MYI");
        if (index.size() < kMyiHeaderSize)
            return false;
        variant.change(index);
        if (!WriteFileBytes(to + ".MYI", index))
            return false;
    }
    return true;
}

} // namespace

class SaverSplitRows : public CServerDatabasesTest
{
protected:
    SaverSplitRows()
        : CServerDatabasesTest({kSrc, "sfx_split_dst"})
    {
    }
};

TEST_F(SaverSplitRows, EveryRowSavedBothWays)
{
    REQUIRE_SERVER();
    ScopedTempDir frmDir;
    ASSERT_TRUE(MakeSourceTables(server, kSrc, SourceTables(), frmDir.path()));

    // The source files hold what the cases are about.
    for (const SourceTable &spec : SourceTables()) {
        CTableDefinition definition;
        ASSERT_EQ(definition.LoadTableDefinition(frmDir.path() + "/" + spec.name + ".MYI"), 0) << spec.name;
        if (spec.splitRows > 0) {
            EXPECT_GE(SplitRowCount(server.dataDir + "/" + kSrc + "/" + spec.name + ".MYD", definition),
                      spec.splitRows)
                << spec.name;
        }
        unsigned char header[kMyiHeaderSize];
        ReadMyiHeaderBytes(server.dataDir + "/" + kSrc + "/" + spec.name + ".MYI", header);
        if (QString(spec.name) != "reused") {
            EXPECT_FALSE(ReadMyiState(header).Usable()) << spec.name << " keeps deleted rows";
        }
    }

    const QString connection = server.ConnectionString();
    QString error;
    for (const HeaderVariant &variant : HeaderVariants()) {
        SCOPED_TRACE(variant.what);
        ScopedTempDir copy, out, log;
        ASSERT_TRUE(CopyWithHeader(server, copy.path(), variant));
        for (const SourceTable &spec : SourceTables()) {
            int sets = 0;
            EXPECT_EQ(ReadMyiHeader(copy.path() + "/" + spec.name + ".MYI", int(spec.columns.size()) - 1, sets).bUsable,
                      variant.usable)
                << spec.name;
        }

        // Script files, loaded by the client.
        {
            CSaveRun run(1, out.path());
            for (const SourceTable &spec : SourceTables()) {
                CTableDefinition definition;
                ASSERT_EQ(definition.LoadTableDefinition(frmDir.path() + "/" + spec.name + ".MYI"), 0) << spec.name;
                EXPECT_EQ(run.SaveTable(copy.path() + "/" + spec.name + ".MYI", definition),
                          QStringList{"Table Script Saved"})
                    << spec.name;
            }
            run.Finish();
            EXPECT_EQ(ReadErrorLog(out.path() + "/ErrorLog.txt").left(400).toStdString(), "");
        }
        ASSERT_NO_FATAL_FAILURE(LoadSavedScripts(server, out.path(), "sfx_split_dst", TableNames()));
        for (const SourceTable &spec : SourceTables())
            ExpectSameRows(server, "sfx_split_dst", spec.name, "script mode");

        // Straight into the server.
        ASSERT_TRUE(server.Exec("DROP DATABASE IF EXISTS sfx_split_dst; CREATE DATABASE sfx_split_dst;", QString(),
                                &error))
            << error.toStdString();
        ASSERT_TRUE(g_connection.Open(connection, server.user, server.password));
        g_bUsingNewDatabase = 1;
        g_strNewDatabase = "sfx_split_dst";
        {
            CSaveRun run(2, log.path(), &g_connection);
            for (const SourceTable &spec : SourceTables()) {
                CTableDefinition definition;
                ASSERT_EQ(definition.LoadTableDefinition(frmDir.path() + "/" + spec.name + ".MYI"), 0) << spec.name;
                EXPECT_EQ(run.SaveTable(copy.path() + "/" + spec.name + ".MYI", definition),
                          QStringList{"Table Saved"})
                    << spec.name;
            }
            run.Finish();
            EXPECT_EQ(ReadErrorLog(log.path() + "/ErrorLog.txt").left(400).toStdString(), "");
        }
        g_connection.Close();
        g_strNewDatabase.clear();
        g_bUsingNewDatabase = 0;
        for (const SourceTable &spec : SourceTables())
            ExpectSameRows(server, "sfx_split_dst", spec.name, "server mode");
    }
}

// A header whose base information would lie past the end of its file was read from the
// zeros that stand in for the missing bytes: the header pass itself says it is unusable.
TEST(SaverSplitRowsHeader, BaseInformationPastTheEndOfTheFile)
{
    std::vector<unsigned char> b(kMyiHeaderSize, 0);
    b[0] = 0xFE; b[1] = 0xFE; b[2] = 0x07; b[3] = 0x01;
    b[13] = 176;
    std::memset(&b[52], 0xFF, 8);
    b[176 + 2 * 7 + 3] = 4; // some layout bytes, which a cut file would not hold
    struct Case { int64_t length; bool usable; };
    for (const Case c : {Case{4096, true}, Case{276, true}, Case{275, false}, Case{200, false}, Case{0, false}}) {
        int sets = 0;
        const CMyiHeaderInfo info = ParseMyiHeader(b.data(), c.length, 1, sets);
        EXPECT_EQ(info.bUsable, c.usable) << c.length;
        if (!c.usable) {
            EXPECT_TRUE(info.entries.empty()) << c.length;
        }
    }
}
