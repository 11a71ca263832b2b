// Tables with generated columns, written by the test server: a virtual column has no bytes
// in the row (only its null flag), a stored one has its value there. The preview's cells,
// the script save loaded by the mariadb client and the server-mode save must read back as
// the server reads the same files, in both row formats and with the index header usable,
// made unusable by a deleted row, and missing; the recreated columns must be generated
// again, with the same expressions.
#include "saving/ado_connection.h"
#include "saving/save_settings.h"
#include "support/both_ways_save.h"
#include "support/file_bytes.h"
#include "support/qstring_printer.h"
#include "support/row_capture.h"
#include "support/save_runner.h"
#include "support/saved_scripts_load.h"
#include "support/server_databases_fixture.h"
#include "support/source_tables.h"
#include "support/test_env.h"
#include "tablefiles/decode/row_layout.h"
#include "tablefiles/definition/stored_row_definition.h"
#include "tablefiles/definition/table_definition.h"
#include "tablefiles/preview/record_retrieval.h"
#include "tablefiles/run_state.h"

#include <QFile>

#include <algorithm>

namespace {

const char *const kSrc = "gc_src";
const char *const kScript = "gc_script";
const char *const kServer = "gc_server";

struct GeneratedTable
{
    const char *name;
    const char *body; // the column list of CREATE TABLE
    const char *options;
    const char *rows; // INSERT ... (every table has an id; row 2 is the one deleted)
};

// Virtual and stored columns first, in the middle and last; NULL values; ENUM, SET and BIT
// columns on both sides of virtual ones (their flag bits and value lists must stay in place).
std::vector<GeneratedTable> Tables()
{
    return {
        {"mid_dyn",
         "id INT NOT NULL, a INT, b VARCHAR(10), c INT AS (a+1) VIRTUAL, "
         "d VARCHAR(20) AS (CONCAT(b,'x')) PERSISTENT, e INT, PRIMARY KEY (id)",
         "ROW_FORMAT=DYNAMIC",
         "INSERT INTO mid_dyn (id,a,b,e) VALUES (1,1,'p',5),(2,2,NULL,6),(3,NULL,'q',7),(4,NULL,NULL,NULL)"},
        {"mid_fix",
         "id INT NOT NULL, a INT, b VARCHAR(4), c INT AS (a+1) VIRTUAL, d CHAR(8) AS (CONCAT(b,'x')) STORED, "
         "e INT, PRIMARY KEY (id)",
         "ROW_FORMAT=FIXED",
         "INSERT INTO mid_fix (id,a,b,e) VALUES (1,1,'p',5),(2,2,NULL,6),(3,NULL,'q',7),(4,NULL,NULL,NULL)"},
        {"first_fix",
         "v BIGINT AS (id*1000) VIRTUAL, s INT AS (id+a) PERSISTENT, id INT NOT NULL, a INT, "
         "en ENUM('x','y'), PRIMARY KEY (id)",
         "ROW_FORMAT=FIXED",
         "INSERT INTO first_fix (id,a,en) VALUES (1,10,'y'),(2,NULL,'x'),(3,-4,NULL)"},
        {"first_dyn",
         "v VARCHAR(12) AS (UPPER(t)) VIRTUAL, id INT NOT NULL, t VARCHAR(10), PRIMARY KEY (id)",
         "ROW_FORMAT=DYNAMIC",
         "INSERT INTO first_dyn (id,t) VALUES (1,'abc'),(2,NULL),(3,'')"},
        {"last_fix",
         "id INT NOT NULL, b BIT(3), e ENUM('x','y'), vb BIT(3) AS (b) VIRTUAL, ve ENUM('x','y') AS (e) VIRTUAL, "
         "s SET('p','q'), z INT, sz INT AS (z*2) PERSISTENT, l INT AS (id+z) VIRTUAL, PRIMARY KEY (id)",
         "ROW_FORMAT=FIXED",
         "INSERT INTO last_fix (id,b,e,s,z) VALUES (1,b'101','y','p,q',3),(2,NULL,NULL,NULL,NULL),"
         "(3,b'010','x','',NULL),(4,b'111',NULL,'q',-8)"},
        {"last_dyn",
         "id INT NOT NULL, t TEXT, en ENUM('k','m'), w VARCHAR(30) AS (CONCAT(t,'-',en)) PERSISTENT, "
         "u TEXT AS (REVERSE(t)) VIRTUAL, PRIMARY KEY (id)",
         "ROW_FORMAT=DYNAMIC",
         "INSERT INTO last_dyn (id,t,en) VALUES (1,'hello','m'),(2,'x',NULL),(3,NULL,'k'),(4,REPEAT('r',300),'k')"},
    };
}

enum class HeaderState { Usable, DeletedRow, MyiMissing };

QStringList Columns(const TestServer &server, const QString &db, const QString &table)
{
    return server.Query("SELECT column_name, extra, data_type FROM information_schema.columns WHERE table_schema='" + db +
                        "' AND table_name='" + table + "' ORDER BY ordinal_position");
}

// The server's reading: each column's bytes in hex, NULL as <NULL>, rows sorted. With
// virtualEmpty a virtual column reads as an empty text, as the preview shows it.
QStringList ServerRows(const TestServer &server, const QString &db, const QString &table, const QStringList &columns,
                       bool virtualEmpty)
{
    QStringList exprs;
    for (const QString &c : columns) {
        const QStringList parts = c.split('\t');
        if (virtualEmpty && parts.value(1) == "VIRTUAL GENERATED")
            exprs << "''";
        else
            exprs << QStringLiteral("IFNULL(HEX(CONCAT(`%1`)),'<NULL>')").arg(parts.value(0));
    }
    QString error;
    QStringList rows = server.Query("SELECT " + exprs.join(",") + " FROM `" + table + "`", db, &error);
    EXPECT_TRUE(error.isEmpty()) << table.toStdString() << ": " << error.toStdString();
    rows.sort();
    return rows;
}

QStringList PreviewRows(const std::vector<CapturedRow> &rows, const QStringList &columns)
{
    QStringList out;
    for (const CapturedRow &r : rows) {
        QStringList cells;
        for (size_t i = 0; i < r.cells.size(); ++i) {
            const CapturedCell &c = r.cells[i];
            QByteArray saved(c.saved.data(), int(c.saved.size()));
            // The preview shows an empty SET as 0; the server reads it as ''.
            if (columns.value(int(i)).section('\t', 2) == "set" && saved == "0")
                saved.clear();
            cells << (c.isNull ? QStringLiteral("<NULL>") : QString::fromLatin1(saved.toHex().toUpper()));
        }
        out << cells.join('\t');
    }
    out.sort();
    return out;
}

// What the recreated table must have of each column: type, nullability, generation.
QStringList ColumnShapes(const TestServer &server, const QString &db, const QString &table)
{
    return server.Query("SELECT column_name, column_type, is_generated, IFNULL(generation_expression,'-'), extra "
                        "FROM information_schema.columns WHERE table_schema='" +
                        db + "' AND table_name='" + table + "' ORDER BY ordinal_position");
}

bool CopyFile(const QString &from, const QString &to)
{
    QFile::remove(to);
    return QFile::copy(from, to) && QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner);
}

} // namespace

class GeneratedColumns : public CServerDatabasesTest
{
protected:
    GeneratedColumns() : CServerDatabasesTest({kSrc, kScript, kServer}) {}

    void MakeTables(HeaderState state)
    {
        ASSERT_TRUE(RecreateDatabase(server, kSrc));
        for (const GeneratedTable &t : Tables()) {
            QString error;
            ASSERT_TRUE(server.Exec(QString("CREATE TABLE `%1` (%2) ENGINE=MyISAM %3; %4;")
                                        .arg(t.name, t.body, t.options, t.rows),
                                    kSrc, &error))
                << t.name << ": " << error.toStdString();
            if (state == HeaderState::DeletedRow) {
                ASSERT_TRUE(server.Exec(QString("DELETE FROM `%1` WHERE id = 2;").arg(t.name), kSrc, &error))
                    << error.toStdString();
            }
        }
        ASSERT_TRUE(FlushSourceTables(server, kSrc));
        sourceFolder = server.dataDir + "/" + kSrc;
        if (state == HeaderState::MyiMissing) {
            for (const GeneratedTable &t : Tables()) {
                for (const char *ext : {".MYD", ".frm"})
                    ASSERT_TRUE(CopyFile(sourceFolder + "/" + t.name + ext, copies.path() + "/" + t.name + ext));
            }
            sourceFolder = copies.path();
        }
    }

    void CheckEveryPath(HeaderState state)
    {
        ASSERT_NO_FATAL_FAILURE(MakeTables(state));
        for (const GeneratedTable &t : Tables()) {
            SCOPED_TRACE(t.name);
            CTableDefinition list;
            ASSERT_EQ(list.LoadTableDefinition(sourceFolder + "/" + t.name + ".MYI"), 0);
            CCapturePane pane(list);
            g_bRetrieving = 1;
            RetrieveTableRecords(pane, sourceFolder + "/" + t.name + ".MYI");
            g_bRetrieving = 0;
            const QStringList columns = Columns(server, kSrc, t.name);
            EXPECT_EQ(PreviewRows(pane.sink.rows, columns), ServerRows(server, kSrc, t.name, columns, true));
            EXPECT_TRUE(pane.sink.abandoned.empty());
        }

        QStringList names;
        for (const GeneratedTable &t : Tables())
            names << t.name;
        ASSERT_NO_FATAL_FAILURE(SaveTablesBothWays(server, sourceFolder, sourceFolder, names, out.path(), kScript, kServer));

        for (const GeneratedTable &t : Tables()) {
            SCOPED_TRACE(t.name);
            const QStringList columns = Columns(server, kSrc, t.name);
            const QStringList want = ServerRows(server, kSrc, t.name, columns, false);
            EXPECT_EQ(ServerRows(server, kScript, t.name, columns, false), want) << "script";
            EXPECT_EQ(ServerRows(server, kServer, t.name, columns, false), want) << "server";
            const QStringList shapes = ColumnShapes(server, kSrc, t.name);
            EXPECT_EQ(ColumnShapes(server, kScript, t.name), shapes) << "script";
            EXPECT_EQ(ColumnShapes(server, kServer, t.name), shapes) << "server";
        }
    }

    ScopedTempDir out, copies;
    QString sourceFolder;
};

TEST_F(GeneratedColumns, HeaderUsable)
{
    REQUIRE_SERVER();
    CheckEveryPath(HeaderState::Usable);
}

TEST_F(GeneratedColumns, HeaderUnusableByADeletedRow)
{
    REQUIRE_SERVER();
    CheckEveryPath(HeaderState::DeletedRow);
}

TEST_F(GeneratedColumns, IndexFileMissing)
{
    REQUIRE_SERVER();
    CheckEveryPath(HeaderState::MyiMissing);
}

namespace {

// The server's .frm of a table rewritten into an older server's form of its generated
// columns: MySQL 5.7 (a flag in each generated field's record, the expressions in column
// order) or MariaDB 5.2-10.1 (type 245 in the record, the real type in the expression's
// entry). Only the expressions' section and the records change.
enum class OlderForm { MySql57, MariaDb10_1 };

QByteArray RewriteGeneratedForm(const QByteArray &frm, OlderForm form)
{
    const auto *b = reinterpret_cast<const unsigned char *>(frm.constData());
    auto le16 = [&](qsizetype at) { return int(b[at] | (b[at + 1] << 8)); };
    const qsizetype formEntry = 64 + le16(4);
    const qsizetype info = qsizetype(b[formEntry] | (b[formEntry + 1] << 8) | (b[formEntry + 2] << 16));
    const int fields = le16(info + 258);
    const qsizetype records = info + 288 + le16(info + 260);
    const qsizetype start = records + 17 * fields + le16(info + 268) + le16(info + 274) + le16(info + 284);
    const qsizetype end = start + le16(info + 286);

    // The entries of the server's own form: kind, field number, text.
    struct Entry { int kind; int field; QByteArray text; };
    std::vector<Entry> entries;
    for (qsizetype p = start + 16; p + 6 <= end;) {
        const int length = le16(p + 3);
        const qsizetype text = p + 6 + b[p + 5];
        entries.push_back({b[p], le16(p + 1), frm.mid(text, length)});
        p = text + length;
    }
    std::sort(entries.begin(), entries.end(), [](const Entry &x, const Entry &y) { return x.field < y.field; });

    QByteArray out = frm.left(start);
    for (const Entry &e : entries) {
        const qsizetype record = records + 17 * e.field;
        if (form == OlderForm::MySql57) {
            out[record + 10] = char(uchar(out[record + 10]) | 0x80);
            out += char(1);
            out += char(e.text.size() & 0xFF);
            out += char(e.text.size() >> 8);
            out += char(e.kind == 1 ? 1 : 0);
            out += e.text;
        } else {
            const char realType = out[record + 13];
            out[record + 13] = char(245);
            out[record + 12] = char(3 + e.text.size());
            out += char(1);
            out += realType;
            out += char(e.kind == 1 ? 1 : 0);
            out += e.text;
        }
    }
    const int length = int(out.size() - start);
    out[info + 286] = char(length & 0xFF);
    out[info + 287] = char(length >> 8);
    out[2] = char(10); // the .frm version before the expressions' own section
    const quint32 version = form == OlderForm::MySql57 ? 50719 : 100138;
    for (int i = 0; i < 4; ++i)
        out[51 + i] = char((version >> (8 * i)) & 0xFF);
    return out;
}

struct ReadColumn
{
    int type;
    int length;
    int generated;
    QByteArray expression;
    int nullBit; // in the stored-row definition's fixed-row flags; -2: not in the row
};

std::vector<ReadColumn> ReadColumns(const QString &frmPath)
{
    CTableDefinition definition;
    EXPECT_EQ(definition.LoadTableDefinition(frmPath), 0);
    CTableDefinition stored;
    DeriveStoredRowDefinition(definition, stored);
    std::vector<CColumnSlot> columnSlots;
    DeriveColumnSlots(stored, 1, columnSlots);
    std::vector<ReadColumn> out;
    size_t s = 0;
    for (const COLUMNINFO &c : definition.m_columns) {
        const bool inRow = IsStoredInRow(c);
        out.push_back({c.nType, c.nLength, c.nGenerated, c.generatedExpression, inRow ? columnSlots.at(s).nullBit : -2});
        s += inRow ? 1 : 0;
    }
    return out;
}

} // namespace

// The same table in the three forms: every reader takes the same generated columns and
// expressions, and each form's null flags of virtual columns where its server keeps them
// (MariaDB in column order, MySQL 5.7 after the stored columns' flags).
TEST_F(GeneratedColumns, OlderServersFormsReadAlike)
{
    REQUIRE_SERVER();
    ASSERT_TRUE(RecreateDatabase(server, kSrc));
    QString error;
    ASSERT_TRUE(server.Exec("CREATE TABLE t (id INT NOT NULL, a INT, c INT AS (a+1) VIRTUAL, "
                            "d DECIMAL(7,2) AS (a/3) PERSISTENT, e INT, PRIMARY KEY (id)) ENGINE=MyISAM;",
                            kSrc, &error))
        << error.toStdString();
    ASSERT_TRUE(FlushSourceTables(server, kSrc));
    const QByteArray own = ReadFileBytes(server.dataDir + "/" + kSrc + "/t.frm");
    ASSERT_FALSE(own.isEmpty());

    const QByteArray plusOne = "`a` + 1", third = "`a` / 3";
    const std::vector<ReadColumn> mariaDb = ReadColumns(server.dataDir + "/" + kSrc + "/t.frm");
    ASSERT_EQ(mariaDb.size(), 5u);
    for (OlderForm form : {OlderForm::MySql57, OlderForm::MariaDb10_1}) {
        SCOPED_TRACE(form == OlderForm::MySql57 ? "MySQL 5.7" : "MariaDB 10.1");
        ASSERT_TRUE(WriteFileBytes(copies.path() + "/t.frm", RewriteGeneratedForm(own, form)));
        const std::vector<ReadColumn> older = ReadColumns(copies.path() + "/t.frm");
        ASSERT_EQ(older.size(), mariaDb.size());
        for (size_t i = 0; i < older.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(older[i].type, mariaDb[i].type);
            EXPECT_EQ(older[i].length, mariaDb[i].length);
            EXPECT_EQ(older[i].generated, mariaDb[i].generated);
            EXPECT_EQ(older[i].expression, mariaDb[i].expression);
        }
        // id NOT NULL; a, c (virtual), d, e nullable. Fixed rows start at bit 1.
        const int eBit = form == OlderForm::MySql57 ? 3 : 4;
        EXPECT_EQ(older[4].nullBit, eBit);
    }
    EXPECT_EQ(mariaDb[2].generated, int(GeneratedVirtual));
    EXPECT_EQ(mariaDb[2].expression, plusOne);
    EXPECT_EQ(mariaDb[2].nullBit, -2);
    EXPECT_EQ(mariaDb[3].generated, int(GeneratedStored));
    EXPECT_EQ(mariaDb[3].expression, third);
    EXPECT_EQ(mariaDb[3].type, int(MYSQL_TYPE_NEWDECIMAL));
    EXPECT_EQ(mariaDb[3].nullBit, 3);
    EXPECT_EQ(mariaDb[4].nullBit, 4);
}

// Columns the server hides from SELECT * hold ordinary values in the row: an INVISIBLE
// column, and the row_start/row_end columns of a system-versioned table (whose data file
// keeps the history rows too). Every row and value comes back through both saves, as
// ordinary columns.
TEST_F(GeneratedColumns, HiddenColumnsKeepTheirValues)
{
    REQUIRE_SERVER();
    ASSERT_TRUE(RecreateDatabase(server, kSrc));
    QString error;
    ASSERT_TRUE(server.Exec("CREATE TABLE inv (id INT, h INT INVISIBLE, v VARCHAR(5)) ENGINE=MyISAM;"
                            "INSERT INTO inv (id,h,v) VALUES (1,10,'x'),(2,NULL,'y');"
                            "CREATE TABLE sv (id INT, v VARCHAR(10)) ENGINE=MyISAM WITH SYSTEM VERSIONING;"
                            "INSERT INTO sv VALUES (1,'a'),(2,'b'); UPDATE sv SET v='c' WHERE id=2;"
                            "DELETE FROM sv WHERE id=1;",
                            kSrc, &error))
        << error.toStdString();
    ASSERT_TRUE(FlushSourceTables(server, kSrc));
    const QString folder = server.dataDir + "/" + kSrc;
    const QStringList tables{"inv", "sv"};
    {
        CSaveRun run(1, out.path());
        CTableDefinition definition;
        for (const QString &t : tables) {
            ASSERT_EQ(definition.LoadTableDefinition(folder + "/" + t + ".MYI"), 0);
            EXPECT_EQ(run.SaveTable(folder + "/" + t + ".MYI", definition), QStringList{"Table Script Saved"});
        }
        run.Finish();
    }
    ASSERT_NO_FATAL_FAILURE(LoadSavedScripts(server, out.path(), kScript, tables));
    ASSERT_TRUE(RecreateDatabase(server, kServer));
    ASSERT_TRUE(g_connection.Open(server.ConnectionString(),
                                  server.user, server.password));
    g_bUsingNewDatabase = 1;
    g_strNewDatabase = kServer;
    {
        ScopedTempDir logDir;
        CSaveRun run(2, logDir.path(), &g_connection);
        CTableDefinition definition;
        for (const QString &t : tables) {
            ASSERT_EQ(definition.LoadTableDefinition(folder + "/" + t + ".MYI"), 0);
            EXPECT_EQ(run.SaveTable(folder + "/" + t + ".MYI", definition), QStringList{"Table Saved"});
        }
        run.Finish();
    }
    g_connection.Close();
    g_strNewDatabase.clear();
    g_bUsingNewDatabase = 0;

    const QString invRows = "SELECT id, h, v FROM inv ORDER BY id";
    const QString svRows = "SELECT id, v, row_start, row_end FROM sv %1 ORDER BY row_start, id";
    const QStringList wantInv = server.Query(invRows, kSrc);
    const QStringList wantSv = server.Query(svRows.arg("FOR SYSTEM_TIME ALL"), kSrc);
    ASSERT_EQ(wantInv.size(), 2);
    ASSERT_EQ(wantSv.size(), 3);
    for (const char *db : {kScript, kServer}) {
        SCOPED_TRACE(db);
        EXPECT_EQ(server.Query(invRows, db), wantInv);
        EXPECT_EQ(server.Query(svRows.arg(""), db), wantSv);
    }
}

// Columns whose names no identifier rule would keep (a space, a digit after the last E) are
// recreated under their own names, so the expressions that name them go back as they were
// read, and every row reads back the same.
TEST_F(GeneratedColumns, ExpressionsKeepTheColumnNames)
{
    REQUIRE_SERVER();
    ASSERT_TRUE(RecreateDatabase(server, kSrc));
    QString error;
    ASSERT_TRUE(server.Exec("CREATE TABLE ren (id INT NOT NULL, `first name` VARCHAR(10), e1 INT, "
                            "g VARCHAR(40) AS (CONCAT(`first name`, '`first name`', e1)) VIRTUAL, "
                            "s INT AS (e1 * 2) PERSISTENT, PRIMARY KEY (id)) ENGINE=MyISAM;"
                            "INSERT INTO ren (id, `first name`, e1) VALUES (1,'ann',4),(2,NULL,5),(3,'bo',NULL);",
                            kSrc, &error))
        << error.toStdString();
    ASSERT_TRUE(FlushSourceTables(server, kSrc));
    const QString index = server.dataDir + "/" + kSrc + "/ren.MYI";
    {
        CSaveRun run(1, out.path());
        CTableDefinition definition;
        ASSERT_EQ(definition.LoadTableDefinition(index), 0);
        EXPECT_EQ(run.SaveTable(index, definition), QStringList{"Table Script Saved"});
        run.Finish();
    }
    ASSERT_NO_FATAL_FAILURE(LoadSavedScripts(server, out.path(), kScript, {"ren"}));
    ASSERT_TRUE(RecreateDatabase(server, kServer));
    ASSERT_TRUE(g_connection.Open(server.ConnectionString(),
                                  server.user, server.password));
    g_bUsingNewDatabase = 1;
    g_strNewDatabase = kServer;
    {
        ScopedTempDir logDir;
        CSaveRun run(2, logDir.path(), &g_connection);
        CTableDefinition definition;
        ASSERT_EQ(definition.LoadTableDefinition(index), 0);
        EXPECT_EQ(run.SaveTable(index, definition), QStringList{"Table Saved"});
        run.Finish();
    }
    g_connection.Close();
    g_strNewDatabase.clear();
    g_bUsingNewDatabase = 0;

    const QStringList want = server.Query("SELECT * FROM ren ORDER BY id", kSrc);
    ASSERT_EQ(want.size(), 3);
    for (const char *db : {kScript, kServer}) {
        SCOPED_TRACE(db);
        EXPECT_EQ(server.Query("SELECT * FROM ren ORDER BY id", db), want);
        EXPECT_EQ(server.Query("SELECT is_generated FROM information_schema.columns WHERE table_schema='" +
                               QString(db) + "' AND table_name='ren' ORDER BY ordinal_position"),
                  (QStringList{"NEVER", "NEVER", "NEVER", "ALWAYS", "ALWAYS"}));
        EXPECT_EQ(ColumnShapes(server, db, "ren"), ColumnShapes(server, kSrc, "ren"));
    }
}
