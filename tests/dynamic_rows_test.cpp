// Dynamic rows and rows read by definition, checked against the real MariaDB test server:
// the server writes the .MYD/.MYI, and its own SELECT of the same table is the oracle.
#include "support/frm_builder.h"
#include "support/row_capture.h"
#include "support/server_databases_fixture.h"
#include "support/test_env.h"

#include "platform/status_line.h"
#include "platform/text_file.h"
#include "saving/data_line_sink.h"
#include "tablefiles/definition/table_definition.h"
#include "tablefiles/preview/record_retrieval.h"
#include "tablefiles/run_state.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <map>

namespace {

const QString kDb = QStringLiteral("dyn_rows");

struct Decoded
{
    std::unique_ptr<CTableDefinition> list;
    std::unique_ptr<CDefinitionMaker> maker;
    std::unique_ptr<CCapturePane> pane;
};

// Loads the definition from the server's column list and runs the preview retrieval over
// the table's own files in the server's data folder.
Decoded DecodeServerTable(const TestServer &server, const QString &db, const QString &table,
                          const QString &folder = QString())
{
    Decoded d;
    d.list = std::make_unique<CTableDefinition>();
    d.maker = std::make_unique<CDefinitionMaker>();
    QString error;
    EXPECT_TRUE(DefinitionFromServer(server, db, table, *d.list, *d.maker, &error)) << error.toStdString();
    d.pane = std::make_unique<CCapturePane>(*d.list);
    const QString dir = folder.isEmpty() ? server.dataDir + QLatin1Char('/') + db : folder;
    g_bRetrieving = 1;
    RetrieveTableRecords(*d.pane, dir + QLatin1Char('/') + table + QStringLiteral(".MYI"));
    g_bRetrieving = 0;
    return d;
}

bool Exec(const TestServer &server, const QString &sql)
{
    QString error;
    const bool ok = server.Exec(sql, kDb, &error);
    EXPECT_TRUE(ok) << error.toStdString() << "\n" << sql.left(300).toStdString();
    return ok;
}

std::string Hex(const std::string &s)
{
    return QByteArray::fromStdString(s).toHex().left(120).toStdString() + (s.size() > 60 ? "..." : "");
}

// Columns whose saved text is the server's own text for the same value.
const QStringList kExactColumns{"id", "ti", "si", "mi", "bi", "vc", "vc_long", "ch", "tt", "tx", "mt", "lt",
                                "tb", "bl", "mb", "lb", "en", "st", "dt", "yr", "vb", "nn_ch"};

const char *kCreate =
    "CREATE TABLE %1 (id INT NOT NULL, ti TINYINT, si SMALLINT UNSIGNED, mi MEDIUMINT, bi BIGINT, "
    "fl FLOAT, db DOUBLE, dc DECIMAL(12,3), dt DATE, tm TIME, dtm DATETIME, ts TIMESTAMP NULL, yr YEAR, "
    "ch CHAR(20), vc VARCHAR(40), vc_long VARCHAR(600), vb VARBINARY(50), tt TINYTEXT, tx TEXT, mt MEDIUMTEXT, "
    "lt LONGTEXT, tb TINYBLOB, bl BLOB, mb MEDIUMBLOB, lb LONGBLOB, en ENUM('alpha','beta','gamma'), "
    "st SET('r','g','b'), nn_ch CHAR(2) NOT NULL DEFAULT 'x', PRIMARY KEY (id)) ENGINE=MyISAM DEFAULT CHARSET=latin1";

// Rows that cover the storage forms of a packed row: NULLs, empty values, zero numbers
// (left out by the packing), CHAR with trailing spaces, VARCHAR lengths of 255 and more,
// zero bytes inside BLOBs, TEXT of 300 bytes, values from 0 bytes to more than 1 MB.
QStringList TypeRows(int firstId, int count)
{
    QStringList rows;
    for (int i = 0; i < count; ++i) {
        const int id = firstId + i;
        switch (i % 6) {
        case 0:
            rows << QStringLiteral("(%1,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,"
                                   "NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,'n')")
                        .arg(id);
            break;
        case 1:
            rows << QStringLiteral("(%1,0,0,0,0,0,0,0,'2000-01-01','00:00:00','2000-01-01 00:00:00',NULL,2000,'','','',"
                                   "'','','','','','','','','','alpha','','ab')")
                        .arg(id);
            break;
        case 2:
            rows << QStringLiteral("(%1,-5,65535,-8388608,-9223372036854775807,1.5,-2.25,-12.5,'2009-05-12','10:11:12',"
                                   "'2009-05-12 14:03:07','2009-05-12 14:03:07',2155,'padded   ','it''s,\\\\x',"
                                   "REPEAT('v',255),CONCAT('a',CHAR(0),'b'),'tiny',REPEAT('t',300),REPEAT('m',70000),"
                                   "REPEAT('L',1000),CONCAT(CHAR(0),'tb',CHAR(0)),CONCAT('x',CHAR(0),REPEAT('y',400)),"
                                   "REPEAT(CONCAT('m',CHAR(0)),40000),REPEAT(CONCAT('q',CHAR(0),'r'),400000),'gamma',"
                                   "'r,b','zz')")
                        .arg(id);
            break;
        case 3:
            rows << QStringLiteral("(%1,127,1,1,1,3.0,0.05,999999999.999,'1931-08-15','-01:02:03','1999-12-31 23:59:59',"
                                   "NULL,1901,'%2','line\\nbreak',REPEAT('w',%3),'',REPEAT('T',255),'',REPEAT('k',256),"
                                   "'',NULL,REPEAT('b',65535),'',NULL,'beta','g','q')")
                        .arg(id)
                        .arg(QString(20, QLatin1Char('c')))
                        .arg(256 + id % 300);
            break;
        case 4:
            rows << QStringLiteral("(%1,%2,%3,%4,%5,%6,%7,%8,'2020-02-29','23:59:59','2020-02-29 12:00:00',NULL,%9,"
                                   "'row %1','varchar %1',REPEAT('z',%1 % 500),'vb','tt %1','text %1',REPEAT('M',%1),"
                                   "'lt','tb','bl','mb','lb','alpha','r,g,b','rr')")
                        .arg(id)
                        .arg(id % 128)
                        .arg(id % 65536)
                        .arg(id * 7)
                        .arg(qint64(id) * 100003)
                        .arg(id)
                        .arg(id)
                        .arg(id)
                        .arg(1901 + id % 250);
            break;
        default:
            rows << QStringLiteral("(%1,1,2,3,4,5,6,7,'2001-01-01','01:01:01','2001-01-01 01:01:01',NULL,2001,' lead',"
                                   "' lead ',REPEAT('y',254),REPEAT(CHAR(0),5),REPEAT('s',%2),REPEAT('x',256),'',"
                                   "'',REPEAT(CHAR(255),10),'','','',NULL,NULL,'s')")
                        .arg(id)
                        .arg(id % 256);
            break;
        }
    }
    return rows;
}

// Compares one decoded row with the server's row of the same table (exact columns only).
void ExpectRowMatches(const CapturedRow &row, const std::vector<ServerCell> &server, const QStringList &columns,
                      const QStringList &allColumns, const QString &where)
{
    ASSERT_EQ(row.cells.size(), static_cast<size_t>(allColumns.size())) << where.toStdString();
    for (int c = 0; c < columns.size(); ++c) {
        const int at = allColumns.indexOf(columns[c]);
        ASSERT_GE(at, 0);
        const CapturedCell &cell = row.cells[static_cast<size_t>(at)];
        const ServerCell &expected = server[static_cast<size_t>(c)];
        const std::string label = (where + QStringLiteral(" column ") + columns[c]).toStdString();
        if (expected.isNull) {
            EXPECT_TRUE(cell.isNull) << label << " should be NULL, saved " << Hex(cell.saved);
            continue;
        }
        EXPECT_FALSE(cell.isNull) << label;
        // The empty SET is written as 0, which the server reads back as the empty SET.
        const std::string want = (columns[c] == QLatin1String("st") && expected.bytes.isEmpty())
                                     ? std::string("0")
                                     : expected.bytes.toStdString();
        EXPECT_EQ(cell.saved, want)
            << label << ": saved " << Hex(cell.saved) << " server " << Hex(expected.bytes.toStdString());
    }
}

QStringList ColumnNames(const CTableDefinition &list)
{
    return list.m_arrColumnNames;
}

class DynamicRowsTest : public CServerDatabasesTest
{
protected:
    void PrepareServer() override { CreateDatabase(kDb); }
};

} // namespace

// Every row of a table that has never lost a row: the header is usable, every row is one
// block, and each decoded value is byte for byte the server's. The table is far larger
// than the 64 KB window, so refills happen between rows and inside long values.
TEST_F(DynamicRowsTest, EveryRowMatchesTheServer)
{
    REQUIRE_SERVER();
    ASSERT_TRUE(Exec(server, QStringLiteral("DROP TABLE IF EXISTS t_all")));
    ASSERT_TRUE(Exec(server, QString::fromLatin1(kCreate).arg(QStringLiteral("t_all"))));
    const QStringList rows = TypeRows(1, 60);
    for (int i = 0; i < rows.size(); i += 6)
        ASSERT_TRUE(Exec(server, QStringLiteral("INSERT INTO t_all VALUES ") + rows.mid(i, 6).join(QLatin1Char(','))));
    ASSERT_TRUE(Exec(server, QStringLiteral("FLUSH TABLES")));
    ASSERT_GT(QFileInfo(server.dataDir + QStringLiteral("/dyn_rows/t_all.MYD")).size(), 4 * 65536);

    Decoded d = DecodeServerTable(server, kDb, QStringLiteral("t_all"));
    ASSERT_FALSE(d.pane->infoTexts.isEmpty());
    EXPECT_TRUE(d.pane->infoTexts.last().contains(QStringLiteral("Total records :\t   60\r\n")))
        << d.pane->infoTexts.last().toStdString();

    QString error;
    const auto expected = ServerRowsHex(server, kDb, kExactColumns, QStringLiteral("FROM t_all"), &error);
    ASSERT_EQ(expected.size(), 60u) << error.toStdString();
    ASSERT_EQ(d.pane->sink.rows.size(), expected.size());
    EXPECT_TRUE(d.pane->sink.abandoned.empty());
    for (size_t r = 0; r < expected.size(); ++r)
        ExpectRowMatches(d.pane->sink.rows[r], expected[r], kExactColumns, ColumnNames(*d.list),
                         QStringLiteral("row %1").arg(r));
    EXPECT_EQ(d.pane->countText, QStringLiteral("60"));
    EXPECT_EQ(LastStatusLineText(), QStringLiteral("Ready"));
}

// The preview's own texts: a NULL VARCHAR shows "null", a long TEXT its size text, a
// TINYTEXT always its text, a value with a zero byte stops there on screen.
TEST_F(DynamicRowsTest, PreviewTexts)
{
    REQUIRE_SERVER();
    ASSERT_TRUE(Exec(server, QStringLiteral("DROP TABLE IF EXISTS t_prev")));
    ASSERT_TRUE(Exec(server, QString::fromLatin1(kCreate).arg(QStringLiteral("t_prev"))));
    ASSERT_TRUE(Exec(server, QStringLiteral("INSERT INTO t_prev VALUES ") + TypeRows(1, 3).join(QLatin1Char(','))));
    ASSERT_TRUE(Exec(server, QStringLiteral("FLUSH TABLES")));
    Decoded d = DecodeServerTable(server, kDb, QStringLiteral("t_prev"));
    ASSERT_EQ(d.pane->sink.rows.size(), 3u);
    const QStringList names = ColumnNames(*d.list);
    auto cell = [&](int row, const char *name) { return d.pane->sink.rows[row].cells[names.indexOf(name)]; };
    EXPECT_EQ(cell(0, "vc").shown, "null");
    EXPECT_TRUE(cell(0, "vc").isNull);
    EXPECT_EQ(cell(1, "vc").shown, "");
    EXPECT_FALSE(cell(1, "vc").isNull);
    EXPECT_EQ(cell(2, "tx").shown, "BLOB [0.29] KB"); // TEXT of 300 bytes
    EXPECT_EQ(cell(2, "tx").saved, std::string(300, 't'));
    EXPECT_EQ(cell(2, "tt").shown, "tiny");
    EXPECT_EQ(cell(2, "vb").shown, "a");               // the screen stops at the zero byte
    EXPECT_EQ(cell(2, "vb").saved, std::string("a\0b", 3)); // the saved value keeps it
    EXPECT_EQ(cell(2, "lb").saved.size(), 1200000u);
    EXPECT_EQ(cell(2, "ch").saved, "padded");          // CHAR padding is not part of the value
}

// Rows deleted and the space reused by rows of other sizes: the header is no longer usable
// (the table has deleted records), so the rows are read by definition. Deleted blocks are
// passed over, records split over several blocks are joined from their parts, and every
// row of the server shows exactly once, byte for byte.
TEST_F(DynamicRowsTest, DeletedAndReusedSpace)
{
    REQUIRE_SERVER();
    ASSERT_TRUE(Exec(server, QStringLiteral("DROP TABLE IF EXISTS t_reuse")));
    ASSERT_TRUE(Exec(server, QString::fromLatin1(kCreate).arg(QStringLiteral("t_reuse"))));
    const QStringList rows = TypeRows(1, 90);
    for (int i = 0; i < rows.size(); i += 6)
        ASSERT_TRUE(Exec(server, QStringLiteral("INSERT INTO t_reuse VALUES ") + rows.mid(i, 6).join(QLatin1Char(','))));
    ASSERT_TRUE(Exec(server, QStringLiteral("DELETE FROM t_reuse WHERE id % 4 = 1 OR id % 7 = 0")));
    ASSERT_TRUE(Exec(server, QStringLiteral("INSERT INTO t_reuse VALUES ") + TypeRows(1001, 12).join(QLatin1Char(','))));
    ASSERT_TRUE(Exec(server, QStringLiteral("UPDATE t_reuse SET vc_long = REPEAT('u', 590) WHERE id % 5 = 0")));
    ASSERT_TRUE(Exec(server, QStringLiteral("DELETE FROM t_reuse WHERE id % 9 = 0")));
    ASSERT_TRUE(Exec(server, QStringLiteral("FLUSH TABLES")));

    Decoded d = DecodeServerTable(server, kDb, QStringLiteral("t_reuse"));
    ASSERT_FALSE(d.pane->infoTexts.isEmpty());
    EXPECT_TRUE(d.pane->infoTexts.last().contains(QStringLiteral("Total records : \t N/A \r\n")));

    QString error;
    const auto expected = ServerRowsHex(server, kDb, kExactColumns, QStringLiteral("FROM t_reuse"), &error);
    ASSERT_FALSE(expected.empty()) << error.toStdString();
    std::map<QByteArray, const std::vector<ServerCell> *> byId;
    for (const auto &row : expected)
        byId[row[0].bytes] = &row;
    const QStringList names = ColumnNames(*d.list);
    std::map<std::string, int> seen;
    for (const CapturedRow &row : d.pane->sink.rows) {
        ASSERT_FALSE(row.cells.empty());
        const std::string id = row.cells[0].saved;
        auto it = byId.find(QByteArray::fromStdString(id));
        ASSERT_NE(it, byId.end()) << "a row that the server does not have: id " << id;
        EXPECT_EQ(++seen[id], 1) << "id " << id << " shows twice";
        ExpectRowMatches(row, *it->second, kExactColumns, names, QStringLiteral("id %1").arg(QString::fromStdString(id)));
    }
    QStringList missing;
    for (const auto &[id, row] : byId)
        if (!seen.count(id.toStdString()))
            missing << QString::fromLatin1(id);
    EXPECT_TRUE(missing.isEmpty()) << "missing ids: " << missing.join(QLatin1Char(' ')).toStdString();
}

// Rows that grew in an UPDATE: their records continue in blocks at the end of the file.
// No row was deleted, so the header stays usable and the layout comes from the .MYI.
TEST_F(DynamicRowsTest, GrownRowsAreJoined)
{
    REQUIRE_SERVER();
    ASSERT_TRUE(Exec(server, QStringLiteral("DROP TABLE IF EXISTS t_grow")));
    ASSERT_TRUE(Exec(server, QString::fromLatin1(kCreate).arg(QStringLiteral("t_grow"))));
    ASSERT_TRUE(Exec(server, QStringLiteral("INSERT INTO t_grow VALUES ") + TypeRows(1, 24).join(QLatin1Char(','))));
    ASSERT_TRUE(Exec(server, QStringLiteral("UPDATE t_grow SET tx = REPEAT('g', 3000 + id), vc = 'grown' WHERE id % 3 = 1")));
    ASSERT_TRUE(Exec(server, QStringLiteral("UPDATE t_grow SET lb = REPEAT('h', 70000) WHERE id % 5 = 2")));
    ASSERT_TRUE(Exec(server, QStringLiteral("FLUSH TABLES")));
    Decoded d = DecodeServerTable(server, kDb, QStringLiteral("t_grow"));
    ASSERT_FALSE(d.pane->infoTexts.isEmpty());
    EXPECT_TRUE(d.pane->infoTexts.last().contains(QStringLiteral("Total records :\t   24\r\n")))
        << d.pane->infoTexts.last().toStdString();
    QString error;
    const auto expected = ServerRowsHex(server, kDb, kExactColumns, QStringLiteral("FROM t_grow"), &error);
    ASSERT_EQ(expected.size(), 24u) << error.toStdString();
    ASSERT_EQ(d.pane->sink.rows.size(), expected.size());
    for (size_t r = 0; r < expected.size(); ++r)
        ExpectRowMatches(d.pane->sink.rows[r], expected[r], kExactColumns, ColumnNames(*d.list),
                         QStringLiteral("row %1").arg(r));
}

// A table without nullable columns has no null-flag bytes: its first layout entry is its
// first column.
TEST_F(DynamicRowsTest, NoNullableColumns)
{
    REQUIRE_SERVER();
    ASSERT_TRUE(Exec(server, QStringLiteral("DROP TABLE IF EXISTS t_nonull")));
    ASSERT_TRUE(Exec(server, QStringLiteral("CREATE TABLE t_nonull (a INT NOT NULL, b VARCHAR(10) NOT NULL, c SMALLINT NOT NULL, "
                                            "d TEXT NOT NULL) ENGINE=MyISAM DEFAULT CHARSET=latin1")));
    ASSERT_TRUE(Exec(server, QStringLiteral("INSERT INTO t_nonull VALUES (7,'x',3,'d1'),(0,'',0,''),(300,'yy',65,'long')")));
    ASSERT_TRUE(Exec(server, QStringLiteral("FLUSH TABLES")));
    Decoded d = DecodeServerTable(server, kDb, QStringLiteral("t_nonull"));
    ASSERT_EQ(d.pane->sink.rows.size(), 3u);
    const std::vector<std::vector<std::string>> want{{"7", "x", "3", "d1"}, {"0", "", "0", ""}, {"300", "yy", "65", "long"}};
    for (size_t r = 0; r < 3; ++r) {
        ASSERT_EQ(d.pane->sink.rows[r].cells.size(), 4u);
        for (size_t c = 0; c < 4; ++c)
            EXPECT_EQ(d.pane->sink.rows[r].cells[c].saved, want[r][c]) << r << "," << c;
    }
}

// The same rows with the definition read the way the program reads it: from a classic
// .frm made from the server's table, beside copies of the server's .MYD and .MYI.
TEST_F(DynamicRowsTest, ClassicFrmDefinition)
{
    REQUIRE_SERVER();
    ASSERT_TRUE(Exec(server, QStringLiteral("DROP TABLE IF EXISTS t_frm")));
    ASSERT_TRUE(Exec(server, QString::fromLatin1(kCreate).arg(QStringLiteral("t_frm"))));
    ASSERT_TRUE(Exec(server, QStringLiteral("INSERT INTO t_frm VALUES ") + TypeRows(1, 12).join(QLatin1Char(','))));
    ASSERT_TRUE(Exec(server, QStringLiteral("FLUSH TABLES")));
    ScopedTempDir tmp;
    QString error;
    ASSERT_TRUE(BuildClassicFrmFromServer(server, kDb, QStringLiteral("t_frm"), tmp.path() + QStringLiteral("/t_frm.frm"), &error))
        << error.toStdString();
    for (const char *ext : {".MYD", ".MYI"})
        ASSERT_TRUE(QFile::copy(server.dataDir + QStringLiteral("/dyn_rows/t_frm") + ext, tmp.path() + QStringLiteral("/t_frm") + ext));

    CTableDefinition list;
    ASSERT_EQ(list.LoadTableDefinition(tmp.path() + QStringLiteral("/t_frm.frm")), 0);
    ASSERT_EQ(list.m_columns.size(), 28u);
    CCapturePane pane(list);
    g_bRetrieving = 1;
    RetrieveTableRecords(pane, tmp.path() + QStringLiteral("/t_frm.MYI"));
    g_bRetrieving = 0;

    const auto expected = ServerRowsHex(server, kDb, kExactColumns, QStringLiteral("FROM t_frm"), &error);
    ASSERT_EQ(expected.size(), 12u) << error.toStdString();
    ASSERT_EQ(pane.sink.rows.size(), expected.size());
    for (size_t r = 0; r < expected.size(); ++r)
        ExpectRowMatches(pane.sink.rows[r], expected[r], kExactColumns, list.m_arrColumnNames,
                         QStringLiteral("row %1").arg(r));
}

// What a script-mode save writes must give the rows back: the decoded rows, written as
// data lines, are loaded into an empty copy of the table with the LOAD DATA line's own
// options, and every column of every row equals the original's (floats, dates and times
// included, whose texts differ from the server's own).
TEST_F(DynamicRowsTest, DataLinesLoadBackIntoTheServer)
{
    REQUIRE_SERVER();
    ASSERT_TRUE(Exec(server, QStringLiteral("DROP TABLE IF EXISTS t_rt; DROP TABLE IF EXISTS t_rt_copy")));
    ASSERT_TRUE(Exec(server, QString::fromLatin1(kCreate).arg(QStringLiteral("t_rt"))));
    const QStringList rows = TypeRows(1, 30);
    for (int i = 0; i < rows.size(); i += 6)
        ASSERT_TRUE(Exec(server, QStringLiteral("INSERT INTO t_rt VALUES ") + rows.mid(i, 6).join(QLatin1Char(','))));
    ASSERT_TRUE(Exec(server, QStringLiteral("DELETE FROM t_rt WHERE id % 11 = 0; UPDATE t_rt SET tx = REPEAT('u', 900) "
                                            "WHERE id % 4 = 0; CREATE TABLE t_rt_copy LIKE t_rt; FLUSH TABLES")));

    CTableDefinition list;
    CDefinitionMaker maker;
    QString error;
    ASSERT_TRUE(DefinitionFromServer(server, kDb, QStringLiteral("t_rt"), list, maker, &error)) << error.toStdString();
    ScopedTempDir tmp;
    const QString dataPath = tmp.path() + QStringLiteral("/t_rt_Insert.isql(0)");
    COneByteFile file;
    ASSERT_TRUE(file.Open(dataPath, COneByteFile::Binary));
    CDataLineSink sink(&file);
    struct Pane : CCapturePane
    {
        Pane(CTableDefinition &l, IRowSink *s) : CCapturePane(l), m_s(s) {}
        IRowSink *PreviewSink() override { return m_s; }
        IRowSink *m_s;
    } pane(list, &sink);
    g_bRetrieving = 1;
    RetrieveTableRecords(pane, server.dataDir + QStringLiteral("/dyn_rows/t_rt.MYI"));
    g_bRetrieving = 0;
    file.Close();
    EXPECT_EQ(sink.linesWritten(), 28);

    ASSERT_TRUE(Exec(server, QStringLiteral("LOAD DATA LOCAL INFILE '%1' INTO TABLE t_rt_copy FIELDS TERMINATED BY ',' "
                                            "LINES TERMINATED BY '\\r\\n'")
                                 .arg(dataPath)));
    const QStringList columns = list.m_arrColumnNames;
    QStringList sums;
    for (const QString &c : columns)
        sums << QStringLiteral("SUM(NOT (a.`%1` <=> b.`%1`))").arg(c);
    const QStringList result = server.Query(
        QStringLiteral("SELECT COUNT(*), %1 FROM t_rt a JOIN t_rt_copy b ON a.id = b.id").arg(sums.join(QLatin1Char(','))),
        kDb, &error);
    ASSERT_EQ(result.size(), 1) << error.toStdString();
    const QStringList cells = result[0].split(QLatin1Char('\t'));
    ASSERT_EQ(cells.size(), columns.size() + 1);
    EXPECT_EQ(cells[0], QStringLiteral("28")) << "rows that came back";
    for (int i = 0; i < columns.size(); ++i)
        EXPECT_EQ(cells[i + 1], QStringLiteral("0")) << "rows whose " << columns[i].toStdString() << " differs";
}
