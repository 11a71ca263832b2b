// Every column type the test server puts into a MyISAM table, in both row formats and with
// the index header usable, made unusable by a deleted row, and missing: the preview's cells,
// the script save loaded by the mariadb client and the server-mode save must all give what
// the server itself reads from the same files, byte for byte, and the recreated columns
// must have the original's types.
#include "saving/table_row_tally.h"
#include "support/both_ways_save.h"
#include "support/file_bytes.h"
#include "support/qstring_printer.h"
#include "support/row_capture.h"
#include "support/save_runner.h"
#include "support/saved_scripts_load.h"
#include "support/server_databases_fixture.h"
#include "support/server_reading.h"
#include "support/source_tables.h"
#include "support/test_env.h"
#include "tablefiles/definition/table_definition.h"
#include "tablefiles/preview/record_retrieval.h"
#include "tablefiles/run_state.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

const char *const kSrc = "ct_diff_src";
const char *const kScript = "ct_diff_script";
const char *const kServer = "ct_diff_server";

struct TableSpec : CSourceTableSpec
{
    bool newTemporals; // made while mysql56_temporal_format is ON
};

// Rows with NULL patterns: a NULL ENUM/SET before another ENUM/SET, every nullable column
// NULL, and values at the edges of their types.
QStringList TemporalRows(const char *table)
{
    const QString t = QString::fromLatin1(table);
    return {
        "INSERT INTO " + t + " VALUES (1,'2020-01-02 03:04:05','2020-01-02 03:04:05.123','1000-01-01 00:00:00.000001',"
                             "'2001-02-03 04:05:06','2001-02-03 04:05:06.789','2038-01-19 03:14:07.999999',"
                             "'-838:59:59','123:01:02.5','-00:00:01.000001',1,b'10000000000000001',18446744073709551615,"
                             "NULL,'z','q','v1', 'a,c')",
        "INSERT INTO " + t + " VALUES (2,'9999-12-31 23:59:59','0000-00-00 00:00:00.000','2000-02-29 12:00:00.5',"
                             "'1970-01-01 00:00:01','0000-00-00 00:00:00','1999-12-31 23:59:59.000001',"
                             "'838:59:59','-12:00:00.25','00:00:00.000000',0,0,0,'y',NULL,'p',NULL,'')",
        "INSERT INTO " + t + " (id) VALUES (3)",
        "INSERT INTO " + t + " VALUES (4,'1000-01-01 00:00:00','2020-06-30 23:59:59.999','2020-06-30 23:59:59.999999',"
                             "NULL,'2011-11-11 11:11:11.111',NULL,'00:00:00','-838:59:58.9','838:59:58.999999',"
                             "NULL,b'11111111111111111',1,'x','z',NULL,'v2','b')",
        "INSERT INTO " + t + " VALUES (5,'2020-01-02 03:04:05','2020-01-02 03:04:05.123','1000-01-01 00:00:00.000001',"
                             "'2001-02-03 04:05:06','2001-02-03 04:05:06.789','2038-01-19 03:14:07.999999',"
                             "'-838:59:59','123:01:02.5','-00:00:01.000001',1,b'10000000000000001',9223372036854775808,"
                             "NULL,NULL,NULL,NULL,NULL)",
    };
}

QStringList TemporalColumns()
{
    return {"id INT NOT NULL",
            "dt0 DATETIME",
            "dt3 DATETIME(3)",
            "dt6 DATETIME(6)",
            "ts0 TIMESTAMP NULL DEFAULT NULL",
            "ts3 TIMESTAMP(3) NULL DEFAULT NULL",
            "ts6 TIMESTAMP(6) NULL DEFAULT NULL",
            "tm0 TIME",
            "tm3 TIME(3)",
            "tm6 TIME(6)",
            "b1 BIT(1)",
            "b17 BIT(17)",
            "b64 BIT(64)",
            "en1 ENUM('x','y')",
            "en2 ENUM('z','w')",
            "s1 SET('p','q')",
            "en3 ENUM('v1','v2')",
            "s2 SET('a','b','c')",
            "PRIMARY KEY (id)"};
}

std::vector<TableSpec> Tables()
{
    std::vector<TableSpec> t;
    for (bool newFormat : {true, false}) {
        for (bool packed : {false, true}) {
            static char names[4][16];
            char *name = names[(newFormat ? 0 : 2) + (packed ? 1 : 0)];
            std::snprintf(name, 16, "%s_%s", newFormat ? "nt" : "ot", packed ? "dyn" : "fix");
            QStringList columns = TemporalColumns();
            if (packed)
                columns.insert(columns.size() - 1, "v VARCHAR(20)");
            QStringList rows = TemporalRows(name);
            if (packed) {
                for (QString &r : rows) {
                    if (r.contains("(id)"))
                        continue;
                    r.chop(1);
                    r += ",'vv')";
                }
            }
            t.push_back({name, columns, packed ? "ROW_FORMAT=DYNAMIC" : "ROW_FORMAT=FIXED", rows, newFormat});
        }
    }
    // A fixed-format table with VARCHAR columns (their full width in every row). The ZEROFILL
    // column's values fill its display width, so the server prints them as the preview does.
    t.push_back({"fx_var",
                 {"id INT NOT NULL", "v VARCHAR(10)", "w VARCHAR(300)", "n INT", "z INT(6) UNSIGNED ZEROFILL",
                  "PRIMARY KEY (id)"},
                 "ROW_FORMAT=FIXED",
                 {"INSERT INTO fx_var VALUES (1,'abc',REPEAT('w',300),7,123456),(2,'',NULL,NULL,NULL),"
                  "(3,NULL,'x',-1,999999)"},
                 false});
    // A deleted row's link to the next deleted one covers the two length bytes of the
    // VARCHAR after the id; the fields after it lie where they do in every row.
    t.push_back({"fx_link",
                 {"id INT NOT NULL", "v VARCHAR(300) CHARACTER SET latin1", "w VARCHAR(20) CHARACTER SET latin1",
                  "PRIMARY KEY (id)"},
                 "ROW_FORMAT=FIXED",
                 {"INSERT INTO fx_link VALUES (1,REPEAT('ab',150),'abcdefghijklmnopqrst'),(2,NULL,''),(3,'',NULL),"
                  "(4,'q',REPEAT('z',20))"},
                 false});
    // Rows narrower than a row pointer are stored padded to one byte more than it, and
    // CHECKSUM=1 ends every row (fixed ones too) with a checksum byte: the next row starts
    // after those bytes.
    t.push_back({"narrow",
                 {"id TINYINT NOT NULL", "b TINYINT", "PRIMARY KEY (id)"},
                 "",
                 {"INSERT INTO narrow VALUES (1,1),(2,NULL),(3,-3),(4,127),(5,NULL)"},
                 false});
    t.push_back({"ck_fix",
                 {"id INT NOT NULL", "b CHAR(5)", "PRIMARY KEY (id)"},
                 "CHECKSUM=1 ROW_FORMAT=FIXED",
                 {"INSERT INTO ck_fix VALUES (1,'x'),(2,'yy'),(3,NULL),(4,'zzzzz')"},
                 false});
    t.push_back({"ck_dyn",
                 {"id INT NOT NULL", "v VARCHAR(20)", "t TEXT", "PRIMARY KEY (id)"},
                 "CHECKSUM=1",
                 {"INSERT INTO ck_dyn VALUES (1,'x','tt'),(2,'yy',REPEAT('z',500)),(3,NULL,NULL),(4,'',''),"
                  "(5,'last','row')"},
                 false});
    // Column and table comments: the file keeps the column comments after the value
    // lists, where they must not be read as more lists.
    t.push_back({"commented",
                 {"id INT NOT NULL COMMENT 'the id'", "e ENUM('a','b') COMMENT 'one; two, ''three'''",
                  "s SET('x','y') COMMENT 'set'", "c VARCHAR(10) COMMENT '" + QString(300, QLatin1Char('c')) + "'",
                  "en ENUM('k','l','m') NOT NULL", "PRIMARY KEY (id)"},
                 "COMMENT='the table'",
                 {"INSERT INTO commented VALUES (1,'b','x,y','hello','m'),(2,NULL,'','','k'),(3,'a',NULL,NULL,'l')"},
                 false});
    // GEOMETRY is stored like a BLOB.
    t.push_back({"geo",
                 {"id INT NOT NULL", "g GEOMETRY", "PRIMARY KEY (id)"},
                 "",
                 {"INSERT INTO geo VALUES (1,POINT(1,2)),(2,NULL),(3,ST_GeomFromText('LINESTRING(0 0,1 1,2 5)'))"},
                 false});
    // MariaDB COMPRESSED columns. Values shorter than the server's threshold are stored as
    // they are after a header byte, longer ones as zlib streams (a value that does not
    // shrink stays plain); row 7 is too long to be read whole and goes through the data file
    // in pieces, with a stream that inflates to megabytes and a plain value of random bytes.
    t.push_back({"cmp_dyn",
                 {"id INT NOT NULL", "v VARCHAR(500) COMPRESSED", "l VARCHAR(100) CHARACTER SET latin1 COMPRESSED",
                  "u VARCHAR(300) CHARACTER SET utf8mb4 COMPRESSED", "t TEXT CHARACTER SET utf8mb4 COMPRESSED",
                  "b BLOB COMPRESSED", "tt TINYTEXT COMPRESSED", "m MEDIUMBLOB COMPRESSED", "r MEDIUMBLOB COMPRESSED",
                  "PRIMARY KEY (id)"},
                 "",
                 {"INSERT INTO cmp_dyn VALUES (1,REPEAT('abc',166),REPEAT('x',100),REPEAT(_utf8mb4 0xC3BC,300),"
                  "REPEAT(_utf8mb4 0xC3A9,2000),REPEAT(X'00FF00',1000),REPEAT('t',255),REPEAT(X'0001',30000),"
                  "REPEAT(X'00',500))",
                  "INSERT INTO cmp_dyn VALUES (2,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL)",
                  "INSERT INTO cmp_dyn VALUES (3,'','','','','','','','')",
                  "INSERT INTO cmp_dyn VALUES (4,'x','y',_utf8mb4 0xC39F,_utf8mb4 0xE282AC,X'00',X'FF','z',X'0000')",
                  "INSERT INTO cmp_dyn VALUES (5,CONCAT(REPEAT('q',120),X'00',REPEAT('q',120)),NULL,"
                  "REPEAT(_utf8mb4 0xF09F9880,100),NULL,RANDOM_BYTES(300),NULL,NULL,NULL)",
                  "INSERT INTO cmp_dyn SELECT 7,NULL,NULL,NULL,NULL,NULL,NULL,"
                  "REPEAT((SELECT GROUP_CONCAT(SHA2(seq,256) SEPARATOR '') FROM seq_1_to_640),70),"
                  "(SELECT GROUP_CONCAT(RANDOM_BYTES(1000) SEPARATOR '') FROM seq_1_to_200)"},
                 false});
    // COMPRESSED VARCHARs in rows of fixed length: each value, with its header byte, padded
    // to the full width.
    t.push_back({"cmp_fix",
                 {"id INT NOT NULL", "v VARCHAR(10) CHARACTER SET latin1 COMPRESSED",
                  "w VARCHAR(300) CHARACTER SET utf8mb4 COMPRESSED", "n INT", "PRIMARY KEY (id)"},
                 "ROW_FORMAT=FIXED",
                 {"INSERT INTO cmp_fix VALUES (1,'abcdefghij',REPEAT(_utf8mb4 0xC3A4,300),7),(2,'',NULL,NULL),"
                  "(3,NULL,'x',-1),(4,'q',REPEAT('xyz',100),NULL),(5,'',REPEAT('abcdefgh',20),5)"},
                 false});
    return t;
}

bool CopyFile(const QString &from, const QString &to)
{
    QFile::remove(to);
    return QFile::copy(from, to) && QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner);
}

// The header states a table is read in, and the same tables compressed by myisampack (read
// with their .MYI, and without it).
enum class HeaderState { Usable, DeletedRow, MyiMissing, Compressed, CompressedMyiMissing };

} // namespace

class ColumnTypesDiff : public CServerDatabasesTest
{
protected:
    ColumnTypesDiff() : CServerDatabasesTest({kSrc, kScript, kServer}) {}

    // Makes the source tables; the new-format ones while the server writes MySQL 5.6
    // temporal codes. Then one row of each table is deleted when asked (its .MYI then
    // records a deleted row and the header is not usable).
    void MakeTables(HeaderState state)
    {
        ASSERT_TRUE(RecreateDatabase(server, kSrc));
        for (const TableSpec &spec : Tables()) {
            QString error;
            ASSERT_TRUE(server.Exec(QString("SET GLOBAL mysql56_temporal_format=%1;").arg(spec.newTemporals ? "ON" : "OFF"),
                                    QString(), &error))
                << error.toStdString();
            const bool made = MakeSourceTable(server, kSrc, spec.name, spec.columns, spec.options, spec.statements,
                                              frmDir.path());
            server.Exec("SET GLOBAL mysql56_temporal_format=OFF;");
            ASSERT_TRUE(made) << spec.name;
            if (state == HeaderState::DeletedRow) {
                ASSERT_TRUE(server.Exec(QString("DELETE FROM `%1` WHERE id = 2;").arg(spec.name), kSrc, &error))
                    << error.toStdString();
            }
        }
        ASSERT_TRUE(FlushSourceTables(server, kSrc));
        // Without its .MYI a table is read from the .frm and the .MYD alone.
        sourceFolder = server.dataDir + "/" + kSrc;
        if (state == HeaderState::Compressed || state == HeaderState::CompressedMyiMissing) {
            for (const TableSpec &spec : Tables())
                ASSERT_NO_FATAL_FAILURE(CompressTable(sourceFolder, spec.name));
            ASSERT_TRUE(FlushSourceTables(server, kSrc));
            ASSERT_EQ(server.Query("SELECT DISTINCT row_format FROM information_schema.tables WHERE table_schema='" +
                                   QString(kSrc) + "'"),
                      QStringList{"Compressed"});
        }
        if (state == HeaderState::MyiMissing || state == HeaderState::CompressedMyiMissing) {
            for (const TableSpec &spec : Tables()) {
                for (const char *ext : {".MYD", ".frm"})
                    ASSERT_TRUE(CopyFile(sourceFolder + "/" + spec.name + ext, copies.path() + "/" + spec.name + ext));
            }
            sourceFolder = copies.path();
        }
    }

    void CheckEveryPath(HeaderState state)
    {
        ASSERT_NO_FATAL_FAILURE(MakeTables(state));
        // The preview, with the definition from the classic-layout copy of the .frm and from
        // the server's own (packed) .frm.
        const QString serverFolder = server.dataDir + "/" + kSrc;
        for (const QString &definitionFolder : {frmDir.path(), serverFolder})
        for (const TableSpec &spec : Tables()) {
            SCOPED_TRACE(spec.name);
            SCOPED_TRACE(definitionFolder.toStdString());
            CTableDefinition list;
            ASSERT_EQ(list.LoadTableDefinition(definitionFolder + "/" + spec.name + ".MYI"), 0);
            CCapturePane pane(list);
            g_bRetrieving = 1;
            RetrieveTableRecords(pane, sourceFolder + "/" + spec.name + ".MYI");
            g_bRetrieving = 0;
            const QStringList columns = ColumnNames(server, kSrc, spec.name);
            const QStringList dataTypes = server.Query("SELECT data_type FROM information_schema.columns WHERE "
                                                       "table_schema='" + QString(kSrc) + "' AND table_name='" +
                                                       spec.name + "' ORDER BY ordinal_position");
            EXPECT_EQ(PreviewRows(pane.sink.rows, dataTypes), ServerRows(server, kSrc, spec.name, columns));
            EXPECT_TRUE(pane.sink.abandoned.empty());
        }
        // The script save, loaded by the mariadb client, and the server-mode save.
        QStringList names;
        for (const TableSpec &spec : Tables())
            names << spec.name;
        ASSERT_NO_FATAL_FAILURE(
            SaveTablesBothWays(server, frmDir.path(), sourceFolder, names, out.path(), kScript, kServer));

        for (const TableSpec &spec : Tables()) {
            SCOPED_TRACE(spec.name);
            const QStringList columns = ColumnNames(server, kSrc, spec.name);
            const QStringList want = ServerRows(server, kSrc, spec.name, columns);
            EXPECT_EQ(ServerRows(server, kScript, spec.name, columns), want) << "script";
            EXPECT_EQ(ServerRows(server, kServer, spec.name, columns), want) << "server";
            const QStringList types = ColumnTypes(server, kSrc, spec.name);
            EXPECT_EQ(ColumnTypes(server, kScript, spec.name), types) << "script";
            EXPECT_EQ(ColumnTypes(server, kServer, spec.name), types) << "server";
        }
    }

    ScopedTempDir frmDir, out, copies;
    QString sourceFolder;
};

TEST_F(ColumnTypesDiff, HeaderUsable)
{
    REQUIRE_SERVER();
    CheckEveryPath(HeaderState::Usable);
}

TEST_F(ColumnTypesDiff, HeaderUnusableByADeletedRow)
{
    REQUIRE_SERVER();
    CheckEveryPath(HeaderState::DeletedRow);
}

TEST_F(ColumnTypesDiff, IndexFileMissing)
{
    REQUIRE_SERVER();
    CheckEveryPath(HeaderState::MyiMissing);
}

// The same tables compressed by myisampack: every field coding it chooses (spaces left out,
// zeros filled, distinct values, one value throughout, BLOBs beside the row) must unpack to
// what the server reads, with the .MYI's layout and, without it, with the definition's.
TEST_F(ColumnTypesDiff, Compressed)
{
    REQUIRE_SERVER();
    CheckEveryPath(HeaderState::Compressed);
}

TEST_F(ColumnTypesDiff, CompressedIndexFileMissing)
{
    REQUIRE_SERVER();
    CheckEveryPath(HeaderState::CompressedMyiMissing);
}

// A .MYI that says the table is compressed while its .MYD holds plain rows (a damaged
// option bit): the data file has the last word, and every row is read as it is.
TEST_F(ColumnTypesDiff, CompressedMarkOnPlainRowsIsOverruled)
{
    REQUIRE_SERVER();
    ASSERT_TRUE(RecreateDatabase(server, kSrc));
    ASSERT_TRUE(MakeSourceTable(server, kSrc, "packed", {"id INT NOT NULL", "v VARCHAR(10)", "PRIMARY KEY (id)"}, "",
                                {"INSERT INTO packed VALUES (1,'a'),(2,'b')"}, frmDir.path()));
    ASSERT_TRUE(FlushSourceTables(server, kSrc));
    const QString from = server.dataDir + "/" + kSrc + "/packed";
    for (const char *ext : {".MYD", ".MYI", ".frm"})
        ASSERT_TRUE(CopyFile(from + ext, copies.path() + "/packed" + ext));
    // The compressed-record option bit (4) in the state header's options (bytes 4-5).
    QFile myi(copies.path() + "/packed.MYI");
    ASSERT_TRUE(myi.open(QIODevice::ReadWrite));
    QByteArray bytes = myi.readAll();
    bytes[5] = char(bytes[5] | 0x04);
    myi.seek(0);
    myi.write(bytes);
    myi.close();

    CTableDefinition list;
    ASSERT_EQ(list.LoadTableDefinition(frmDir.path() + "/packed.MYI"), 0);
    CCapturePane pane(list);
    g_bRetrieving = 1;
    RetrieveTableRecords(pane, copies.path() + "/packed.MYI");
    g_bRetrieving = 0;
    EXPECT_EQ(pane.sink.rows.size(), 2u);

    CSaveRun run(1, out.path());
    EXPECT_EQ(run.SaveTable(copies.path() + "/packed.MYI", list), QStringList{"Table Script Saved"});
    run.Finish();
    QFile data(out.path() + "/packed_Insert.isql(0)");
    ASSERT_TRUE(data.open(QIODevice::ReadOnly));
    EXPECT_EQ(data.readAll(), QByteArray("1,a\r\n2,b\r\n"));
}

// A compressed table whose data file was damaged after packing. Bytes in the middle of a
// record: that record is given up, the walk finds the next one, no row is made up, and the
// table is reported partly saved with the loss in the log. A damaged code tree: the rows
// cannot be unpacked at all, and the table is not reported saved.
TEST_F(ColumnTypesDiff, DamagedCompressedRows)
{
    REQUIRE_SERVER();
    ASSERT_TRUE(RecreateDatabase(server, kSrc));
    ASSERT_TRUE(MakeSourceTable(server, kSrc, "zipped", {"id INT NOT NULL", "v VARCHAR(40)", "b BLOB", "PRIMARY KEY (id)"},
                                "",
                                {"INSERT INTO zipped SELECT seq, CONCAT('value ', seq * 7919), "
                                 "REPEAT(CHAR(65 + seq % 26), seq % 50) FROM seq_1_to_400"},
                                frmDir.path()));
    ASSERT_TRUE(FlushSourceTables(server, kSrc));
    const QString folder = server.dataDir + "/" + kSrc;
    ASSERT_NO_FATAL_FAILURE(CompressTable(folder, "zipped"));
    ASSERT_TRUE(FlushSourceTables(server, kSrc));
    const QStringList columns = ColumnNames(server, kSrc, "zipped");
    const QStringList want = ServerRows(server, kSrc, "zipped", columns);
    ASSERT_EQ(want.size(), 400);
    const QByteArray packed = ReadFileBytes(folder + "/zipped.MYD");
    const int headerLength = static_cast<unsigned char>(packed[4]) | static_cast<unsigned char>(packed[5]) << 8;

    struct Damage
    {
        const char *what;
        int at;
        QString status;
    };
    const Damage damages[] = {
        {"a record", (headerLength + int(packed.size())) / 2, kPartlySavedText},
        {"a code tree", headerLength - 8, QStringLiteral("Table not Saved")},
    };
    for (const Damage &damage : damages) {
        SCOPED_TRACE(damage.what);
        for (const char *ext : {".MYI", ".frm"})
            ASSERT_TRUE(CopyFile(folder + "/zipped" + ext, copies.path() + "/zipped" + ext));
        QByteArray bytes = packed;
        for (int i = 0; i < 6; ++i)
            bytes[damage.at + i] = char(bytes[damage.at + i] ^ 0x5A);
        ASSERT_TRUE(WriteFileBytes(copies.path() + "/zipped.MYD", bytes));

        ScopedTempDir saved;
        CTableDefinition list;
        ASSERT_EQ(list.LoadTableDefinition(frmDir.path() + "/zipped.MYI"), 0);
        CSaveRun run(1, saved.path());
        EXPECT_EQ(run.SaveTable(copies.path() + "/zipped.MYI", list), QStringList{damage.status});
        run.Finish();
        EXPECT_TRUE(ReadErrorLog(saved.path() + "/ErrorLog.txt").contains("zipped")) << damage.what;
        ASSERT_TRUE(RecreateDatabase(server, kScript));
        ASSERT_NO_FATAL_FAILURE(LoadSavedScripts(server, saved.path(), kScript, {"zipped"}));
        const QStringList got = ServerRows(server, kScript, "zipped", columns);
        for (const QString &row : got)
            EXPECT_TRUE(want.contains(row)) << "a row that is not the table's: " << row.toStdString();
        if (damage.status == kPartlySavedText) {
            EXPECT_GE(got.size(), 395);
            EXPECT_LT(got.size(), 400);
        } else {
            EXPECT_TRUE(got.isEmpty());
        }
    }
}

// Values of a COMPRESSED column whose stored stream was damaged after the server wrote it:
// a header whose length is shorter than what the stream inflates to, a header naming a
// method no server writes, and a stream whose first block is not a deflate block. Each
// damaged value is no value (it loads as ''), and everything else of its row and the
// undamaged row comes through as the server wrote it.
TEST_F(ColumnTypesDiff, DamagedCompressedValueIsNoValue)
{
    REQUIRE_SERVER();
    ASSERT_TRUE(RecreateDatabase(server, kSrc));
    ASSERT_TRUE(MakeSourceTable(server, kSrc, "cmp_bad",
                                {"id INT NOT NULL", "v TEXT CHARACTER SET latin1 COMPRESSED", "w VARCHAR(10)",
                                 "PRIMARY KEY (id)"},
                                "",
                                {"INSERT INTO cmp_bad VALUES (1,REPEAT('abcdefgh',100),'keep1'),"
                                 "(2,REPEAT('ijklmnop',100),'keep2'),(3,REPEAT('qrstuvwx',100),'keep3'),"
                                 "(4,REPEAT('yz',200),'keep4')"},
                                frmDir.path()));
    ASSERT_TRUE(FlushSourceTables(server, kSrc));
    const QString from = server.dataDir + "/" + kSrc + "/cmp_bad";
    for (const char *ext : {".MYD", ".MYI", ".frm"})
        ASSERT_TRUE(CopyFile(from + ext, copies.path() + "/cmp_bad" + ext));

    // The 800-byte values are stored as a zlib header (method 8, two length bytes 03 20)
    // and the stream; the 400-byte one has length bytes 01 90.
    QByteArray myd = ReadFileBytes(copies.path() + "/cmp_bad.MYD");
    std::vector<qsizetype> headers;
    for (qsizetype at = 0; at + 3 < myd.size(); ++at) {
        const unsigned char b = static_cast<unsigned char>(myd[at]);
        if ((b & 0xF7) == 0x82 && myd[at + 1] == '\x03' && myd[at + 2] == '\x20')
            headers.push_back(at);
    }
    ASSERT_EQ(headers.size(), 3u);
    myd[headers[0] + 1] = '\x00'; // says 16 bytes: the stream inflates beyond that
    myd[headers[0] + 2] = '\x10';
    myd[headers[1]] = char(0x30 | (myd[headers[1]] & 0x0F)); // method 3
    myd[headers[2] + 3] = '\xFF';                            // no deflate block type
    ASSERT_TRUE(WriteFileBytes(copies.path() + "/cmp_bad.MYD", myd));

    const QString intact = QString(QByteArray(200, 'x').replace("x", "yz").toHex().toUpper());
    const QStringList want{"1\t\tkeep1", "2\t\tkeep2", "3\t\tkeep3", "4\t" + intact + "\tkeep4"};

    CTableDefinition list;
    ASSERT_EQ(list.LoadTableDefinition(from + ".MYI"), 0);
    CCapturePane pane(list);
    g_bRetrieving = 1;
    RetrieveTableRecords(pane, copies.path() + "/cmp_bad.MYI");
    g_bRetrieving = 0;
    QStringList previewRows;
    for (const CapturedRow &r : pane.sink.rows) {
        ASSERT_EQ(r.cells.size(), 3u);
        EXPECT_EQ(r.cells[1].noValue, r.cells[0].saved != "4") << r.cells[0].saved;
        previewRows << QString::fromStdString(r.cells[0].saved) + "\t" +
                           QString::fromLatin1(QByteArray::fromStdString(r.cells[1].saved).toHex().toUpper()) + "\t" +
                           QString::fromStdString(r.cells[2].saved);
    }
    previewRows.sort();
    EXPECT_EQ(previewRows, want);

    ASSERT_NO_FATAL_FAILURE(
        SaveTablesBothWays(server, frmDir.path(), copies.path(), {"cmp_bad"}, out.path(), kScript, kServer));
    for (const char *db : {kScript, kServer}) {
        SCOPED_TRACE(db);
        EXPECT_EQ(server.Query("SELECT id, HEX(v), w FROM cmp_bad ORDER BY id", db), want);
    }
}

namespace {

const char *const kMariaSrc = "ct_maria_src";
const char *const kMariaScript = "ct_maria_script";
const char *const kMariaServer = "ct_maria_server";

// MariaDB's own column types, in tables the test server makes: INET6 and UUID with
// ordinary, all-zero, NULL and NOT NULL values in rows of fixed length and in packed rows
// (where an all-zero value is left out of the row), UUIDs the row keeps with their segments
// reversed (versions 1 to 5) and in text order (others), a value ending in a 0x20 byte; and
// a column of every geometry subtype.
struct MariaTable
{
    const char *name;
    const char *create;
    const char *rows;
};

const MariaTable kMariaTables[] = {
    {"fb_fix",
     "(id INT NOT NULL, a INET6, u UUID, na INET6 NOT NULL, nu UUID NOT NULL, PRIMARY KEY (id)) ROW_FORMAT=FIXED",
     "(1,'::1','123e4567-e89b-12d3-a456-426614174000','fe80::1','6ccd780c-baba-4026-9564-5b8c656024db'),"
     "(2,'::','00000000-0000-0000-0000-000000000000','::','00000000-0000-0000-0000-000000000000'),"
     "(3,NULL,NULL,'::ffff:1.2.3.4','01890a5d-ac96-774b-bcce-b302099a8057'),"
     "(4,'2001:db8::20','ffffffff-0000-0000-0000-000000000020','::1.2.3.4','ffffffff-ffff-1fff-8fff-ffffffffffff'),"
     "(5,'1:0:0:2::','00000000-0000-1000-8000-000000000000','1:2:3:4:5:6:7:8','6ccd780c-baba-4026-9564-5b8c656024db'),"
     "(6,'::2',NULL,'::3','123e4567-e89b-12d3-a456-426614174000')"},
    {"fb_dyn",
     "(id INT NOT NULL, a INET6, u UUID, v VARCHAR(10), na INET6 NOT NULL, nu UUID NOT NULL, PRIMARY KEY (id)) "
     "ROW_FORMAT=DYNAMIC",
     "(1,'::1','123e4567-e89b-12d3-a456-426614174000','x','fe80::1','6ccd780c-baba-4026-9564-5b8c656024db'),"
     "(2,'::','00000000-0000-0000-0000-000000000000','','::','00000000-0000-0000-0000-000000000000'),"
     "(3,NULL,NULL,NULL,'::ffff:1.2.3.4','01890a5d-ac96-774b-bcce-b302099a8057'),"
     "(4,'2001:db8::20','ffffffff-0000-0000-0000-000000000020','yy','::1.2.3.4',"
     "'ffffffff-ffff-1fff-8fff-ffffffffffff'),"
     "(5,'1:0:0:2::','00000000-0000-1000-8000-000000000000','z','::','00000000-0000-0000-0000-000000000000'),"
     "(6,'::2',NULL,'w','::3','123e4567-e89b-12d3-a456-426614174000')"},
    {"geo_sub",
     "(id INT NOT NULL, p POINT, l LINESTRING, y POLYGON, mp MULTIPOINT, ml MULTILINESTRING, my MULTIPOLYGON, "
     "c GEOMETRYCOLLECTION, g GEOMETRY, np POINT NOT NULL, PRIMARY KEY (id))",
     "(1,POINT(1,2),ST_GeomFromText('LINESTRING(0 0,1 1,2 5)'),ST_GeomFromText('POLYGON((0 0,4 0,4 4,0 0))'),"
     "ST_GeomFromText('MULTIPOINT(1 1,2 2)'),ST_GeomFromText('MULTILINESTRING((0 0,1 1),(2 2,3 3))'),"
     "ST_GeomFromText('MULTIPOLYGON(((0 0,1 0,1 1,0 0)))'),"
     "ST_GeomFromText('GEOMETRYCOLLECTION(POINT(1 1),LINESTRING(0 0,1 1))'),ST_GeomFromText('POINT(0 0)',4326),"
     "POINT(-1.5,2e10)),"
     "(2,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,POINT(0,0)),"
     "(6,POINT(3,4),NULL,NULL,NULL,NULL,NULL,NULL,ST_GeomFromText('LINESTRING(1 1,2 2)'),POINT(5,6))"},
};

bool IsFixedBinaryType(const QString &dataType)
{
    return dataType == "inet6" || dataType == "uuid" || dataType == "inet4";
}

// What the preview must hold, by the server's reading: an INET6/UUID cell saves the value's
// binary form (what a binary string of the type loads as) and shows the server's text; any
// other cell saves the value's bytes.
QStringList ServerPreviewRows(const TestServer &server, const QString &db, const QString &table)
{
    const QStringList columns = ColumnNames(server, db, table);
    const QStringList dataTypes = server.Query("SELECT data_type FROM information_schema.columns WHERE table_schema='" +
                                               db + "' AND table_name='" + table + "' ORDER BY ordinal_position");
    QStringList exprs;
    for (int i = 0; i < columns.size(); ++i) {
        if (IsFixedBinaryType(dataTypes.value(i)))
            exprs << QStringLiteral("IFNULL(CONCAT(HEX(`%1`),'/',CAST(`%1` AS CHAR CHARACTER SET utf8mb4)),'<NULL>')").arg(columns[i]);
        else
            exprs << QStringLiteral("IFNULL(HEX(CONCAT(`%1`)),'<NULL>')").arg(columns[i]);
    }
    QString error;
    QStringList rows = server.Query("SELECT " + exprs.join(",") + " FROM `" + table + "`", db, &error);
    EXPECT_TRUE(error.isEmpty()) << table.toStdString() << ": " << error.toStdString();
    rows.sort();
    return rows;
}

QStringList CapturedPreviewRows(const std::vector<CapturedRow> &rows, const QStringList &dataTypes)
{
    QStringList out;
    for (const CapturedRow &r : rows) {
        QStringList cells;
        for (size_t i = 0; i < r.cells.size(); ++i) {
            const CapturedCell &c = r.cells[i];
            const QByteArray saved(c.saved.data(), qsizetype(c.saved.size()));
            if (c.isNull)
                cells << QStringLiteral("<NULL>");
            else if (IsFixedBinaryType(dataTypes.value(int(i))))
                cells << QString::fromLatin1(saved.toHex().toUpper()) + "/" + QString::fromStdString(c.shown);
            else
                cells << QString::fromLatin1(saved.toHex().toUpper());
        }
        out << cells.join('\t');
    }
    out.sort();
    return out;
}

} // namespace

class MariaDbColumnTypes : public CServerDatabasesTest
{
protected:
    MariaDbColumnTypes() : CServerDatabasesTest({kMariaSrc, kMariaScript, kMariaServer}) {}

    void MakeTables()
    {
        ASSERT_TRUE(RecreateDatabase(server, kMariaSrc));
        for (const MariaTable &t : kMariaTables) {
            QString error;
            ASSERT_TRUE(server.Exec(QString("SET NAMES utf8mb4; CREATE TABLE `%1` %2 ENGINE=MyISAM; INSERT INTO `%1` VALUES %3;")
                                        .arg(t.name, t.create, t.rows),
                                    kMariaSrc, &error))
                << t.name << ": " << error.toStdString();
        }
        ASSERT_TRUE(FlushSourceTables(server, kMariaSrc));
    }

    QStringList TableNames() const
    {
        QStringList names;
        for (const MariaTable &t : kMariaTables)
            names << t.name;
        return names;
    }

    // The preview of every table read from folder (its .frm is the server's own), then both
    // saves: all must give what the server reads from the source, in columns of the
    // source's types.
    void CheckFolder(const QString &folder)
    {
        for (const MariaTable &t : kMariaTables) {
            SCOPED_TRACE(t.name);
            CTableDefinition definition;
            ASSERT_EQ(definition.LoadTableDefinition(folder + "/" + t.name + ".MYI"), 0);
            CCapturePane pane(definition);
            g_bRetrieving = 1;
            RetrieveTableRecords(pane, folder + "/" + t.name + ".MYI");
            g_bRetrieving = 0;
            const QStringList dataTypes =
                server.Query("SELECT data_type FROM information_schema.columns WHERE table_schema='" +
                             QString(kMariaSrc) + "' AND table_name='" + t.name + "' ORDER BY ordinal_position");
            EXPECT_EQ(CapturedPreviewRows(pane.sink.rows, dataTypes), ServerPreviewRows(server, kMariaSrc, t.name));
            EXPECT_TRUE(pane.sink.abandoned.empty());
        }
        ASSERT_NO_FATAL_FAILURE(
            SaveTablesBothWays(server, folder, folder, TableNames(), out.path(), kMariaScript, kMariaServer));
        for (const MariaTable &t : kMariaTables) {
            SCOPED_TRACE(t.name);
            const QStringList columns = ColumnNames(server, kMariaSrc, t.name);
            const QStringList want = ServerRows(server, kMariaSrc, t.name, columns);
            EXPECT_EQ(ServerRows(server, kMariaScript, t.name, columns), want) << "script";
            EXPECT_EQ(ServerRows(server, kMariaServer, t.name, columns), want) << "server";
            const QStringList types = server.Query(
                "SELECT column_name, column_type, is_nullable FROM information_schema.columns WHERE table_schema='" +
                QString(kMariaSrc) + "' AND table_name='" + t.name + "' ORDER BY ordinal_position");
            for (const char *db : {kMariaScript, kMariaServer}) {
                EXPECT_EQ(server.Query("SELECT column_name, column_type, is_nullable FROM information_schema.columns "
                                       "WHERE table_schema='" +
                                       QString(db) + "' AND table_name='" + t.name + "' ORDER BY ordinal_position"),
                          types)
                    << db;
            }
        }
    }

    ScopedTempDir out, copies;
};

TEST_F(MariaDbColumnTypes, HeaderUsable)
{
    REQUIRE_SERVER();
    ASSERT_NO_FATAL_FAILURE(MakeTables());
    CheckFolder(server.dataDir + "/" + kMariaSrc);
}

// Without a usable .MYI the packed rows are read by the definition alone, which must know
// that an all-zero INET6 or UUID is left out of the row.
// MariaDB's own types in a table compressed by myisampack (INET6 and UUID among them, and
// COMPRESSED columns, whose values stay compressed inside the packed record).
TEST_F(MariaDbColumnTypes, Compressed)
{
    REQUIRE_SERVER();
    ASSERT_NO_FATAL_FAILURE(MakeTables());
    const QString folder = server.dataDir + "/" + kMariaSrc;
    for (const MariaTable &t : kMariaTables)
        ASSERT_NO_FATAL_FAILURE(CompressTable(folder, t.name));
    ASSERT_TRUE(FlushSourceTables(server, kMariaSrc));
    CheckFolder(folder);
}

TEST_F(MariaDbColumnTypes, HeaderUnusableOrIndexFileMissing)
{
    REQUIRE_SERVER();
    ASSERT_NO_FATAL_FAILURE(MakeTables());
    QString error;
    for (const MariaTable &t : kMariaTables) {
        ASSERT_TRUE(server.Exec(QString("DELETE FROM `%1` WHERE id = 6;").arg(t.name), kMariaSrc, &error))
            << error.toStdString();
    }
    ASSERT_TRUE(FlushSourceTables(server, kMariaSrc));
    CheckFolder(server.dataDir + "/" + kMariaSrc);

    for (const MariaTable &t : kMariaTables) {
        for (const char *ext : {".MYD", ".frm"}) {
            const QString name = QString::fromLatin1(t.name) + ext;
            ASSERT_TRUE(CopyFile(server.dataDir + "/" + kMariaSrc + "/" + name, copies.path() + "/" + name));
        }
    }
    CheckFolder(copies.path());
}

// A table made by a MariaDB that stored every UUID with its segments reversed (10.7 to 10.9.7
// and the like): the .frm's version says so, and the server then reads every stored UUID
// reversed, whatever its version bits. The preview must read the same values.
TEST_F(MariaDbColumnTypes, UuidsOfAnOlderServerAreAllReversed)
{
    REQUIRE_SERVER();
    ASSERT_NO_FATAL_FAILURE(MakeTables());
    const QString folder = server.dataDir + "/" + kMariaSrc;
    for (const char *ext : {".MYD", ".MYI", ".frm"})
        ASSERT_TRUE(CopyFile(folder + "/fb_fix" + ext, folder + "/fb_old" + ext));
    QByteArray frm = ReadFileBytes(folder + "/fb_old.frm");
    ASSERT_GT(frm.size(), 64);
    const uint32_t version = 100800; // MariaDB 10.8.0
    for (int i = 0; i < 4; ++i)
        frm[51 + i] = char((version >> (8 * i)) & 0xFF);
    ASSERT_TRUE(WriteFileBytes(folder + "/fb_old.frm", frm));
    ASSERT_TRUE(FlushSourceTables(server, kMariaSrc));

    CTableDefinition definition;
    ASSERT_EQ(definition.LoadTableDefinition(folder + "/fb_old.MYI"), 0);
    CCapturePane pane(definition);
    g_bRetrieving = 1;
    RetrieveTableRecords(pane, folder + "/fb_old.MYI");
    g_bRetrieving = 0;
    const QStringList dataTypes = {"int", "inet6", "uuid", "inet6", "uuid"};
    const QStringList want = ServerPreviewRows(server, kMariaSrc, "fb_old");
    EXPECT_EQ(CapturedPreviewRows(pane.sink.rows, dataTypes), want);
    // The server reads the nil UUID and the text-order ones differently from the new table.
    EXPECT_NE(want, ServerPreviewRows(server, kMariaSrc, "fb_fix"));
}

// The names of the extended types live in a section of the .frm header. A file without it,
// or with it damaged or cut short, is read as before (the columns as CHAR of their text
// length), never past its bytes.
TEST_F(MariaDbColumnTypes, DamagedTypeNamesFallBackToCharColumns)
{
    REQUIRE_SERVER();
    ASSERT_NO_FATAL_FAILURE(MakeTables());
    const QByteArray frm = ReadFileBytes(server.dataDir + "/" + kMariaSrc + "/fb_fix.frm");
    const int sectionLength = int(uint8_t(frm[4])) | (int(uint8_t(frm[5])) << 8);
    // Walk the entries: the table's version entry that comes first is a random UUID, which
    // may itself hold the byte 130.
    int typeInfo = -1;
    for (int p = 64; p + 2 <= 64 + sectionLength && typeInfo < 0;) {
        int entry = uint8_t(frm[p + 1]);
        int data = p + 2;
        if (entry == 0) {
            entry = int(uint8_t(frm[p + 2])) | (int(uint8_t(frm[p + 3])) << 8);
            data = p + 4;
        }
        if (uint8_t(frm[p]) == 0x82)
            typeInfo = p;
        p = data + entry;
    }
    ASSERT_GT(typeInfo, 64);
    ASSERT_LT(typeInfo, 64 + sectionLength);

    {
        CTableDefinition definition;
        ASSERT_EQ(definition.ReadFrm(server.dataDir + "/" + kMariaSrc + "/fb_fix.frm"), 0);
        std::vector<int> kinds;
        for (const COLUMNINFO &c : definition.m_columns)
            kinds.push_back(c.nFixedBinary);
        EXPECT_EQ(kinds, (std::vector<int>{0, FixedBinaryInet6, FixedBinaryUuid, FixedBinaryInet6, FixedBinaryUuid}));
    }

    // A name the main reader refuses (a zero byte in it) hands the file to the tolerant
    // reader, which must find the same types.
    {
        QByteArray bytes = frm;
        const qsizetype name = bytes.indexOf(QByteArray("\xFFid\xFF", 4));
        ASSERT_GT(name, 0);
        bytes[name + 2] = '\0';
        ASSERT_TRUE(WriteFileBytes(copies.path() + "/tolerant.frm", bytes));
        CTableDefinition definition;
        ASSERT_EQ(definition.ReadFrm(copies.path() + "/tolerant.frm"), 0);
        std::vector<int> kinds, lengths;
        for (const COLUMNINFO &c : definition.m_columns) {
            kinds.push_back(c.nFixedBinary);
            lengths.push_back(c.nLength);
        }
        EXPECT_EQ(kinds, (std::vector<int>{0, FixedBinaryInet6, FixedBinaryUuid, FixedBinaryInet6, FixedBinaryUuid}));
        EXPECT_EQ(lengths, (std::vector<int>{11, 16, 16, 16, 16}));
    }

    // Each damage and the kinds the columns are then read with: a section that does not
    // read cleanly changes no column; an unknown type name leaves its own column alone.
    const std::vector<int> none{0, 0, 0, 0, 0};
    struct Damage
    {
        const char *what;
        std::function<void(QByteArray &)> apply;
        std::vector<int> kinds;
    };
    const Damage damages[] = {
        {"no section ('//' as older servers write)", [](QByteArray &b) { b[64] = '/'; }, none},
        {"the entry's length runs past the section", [&](QByteArray &b) { b[typeInfo + 1] = char(0xF0); }, none},
        {"a name's length runs past the entry", [&](QByteArray &b) { b[typeInfo + 3] = char(0x60); }, none},
        {"a field number past the columns", [&](QByteArray &b) { b[typeInfo + 2] = char(200); }, none},
        {"a zero length byte announces two bytes past the section", [&](QByteArray &b) { b[typeInfo + 1] = 0; },
         none},
        {"the header's section length is past the file", [](QByteArray &b) { b[4] = char(0xFF); b[5] = char(0xFF); },
         none},
        {"an unknown type name", [&](QByteArray &b) { b[typeInfo + 4] = 'x'; },
         {0, 0, FixedBinaryUuid, FixedBinaryInet6, FixedBinaryUuid}},
    };
    for (const Damage &d : damages) {
        SCOPED_TRACE(d.what);
        QByteArray bytes = frm;
        d.apply(bytes);
        const QString path = copies.path() + "/t.frm";
        ASSERT_TRUE(WriteFileBytes(path, bytes));
        CTableDefinition definition;
        if (definition.ReadFrm(path) != 0)
            continue; // a header the readers cannot use at all
        std::vector<int> kinds;
        for (const COLUMNINFO &c : definition.m_columns) {
            kinds.push_back(c.nFixedBinary);
            // A column not taken as INET6 or UUID keeps its CHAR length (of the value's text).
            if (c.nType == MYSQL_TYPE_STRING && c.nFixedBinary == FixedBinaryNone) {
                EXPECT_TRUE(c.nLength == 39 || c.nLength == 36) << c.nLength;
            }
        }
        EXPECT_EQ(kinds, d.kinds);
    }
    // Cut short anywhere in the header and the section: read or refused, never more.
    for (int size = 0; size <= 64 + sectionLength + 4; ++size) {
        const QString path = copies.path() + "/cut.frm";
        ASSERT_TRUE(WriteFileBytes(path, frm.left(size)));
        CTableDefinition definition;
        definition.ReadFrm(path);
        for (const COLUMNINFO &c : definition.m_columns)
            EXPECT_EQ(c.nFixedBinary, FixedBinaryNone);
    }
}
