// Tables whose .frm MySQL 3.23 or 4.0 wrote (form version 7: 11-byte field records, the
// types packed into the pack flags). Later servers keep opening them until something alters
// them, so they turn up in folders of every version. The test server writes the data files;
// the .frm is turned into the old form and the server reads the table through it: its
// reading is the oracle for the preview, both saves and the recreated column types.
#include "support/both_ways_save.h"
#include "support/file_bytes.h"
#include "support/frm_builder.h"
#include "support/old_frm_builder.h"
#include "support/qstring_printer.h"
#include "support/row_capture.h"
#include "support/server_databases_fixture.h"
#include "support/server_reading.h"
#include "support/source_tables.h"
#include "support/test_env.h"
#include "tablefiles/definition/table_definition.h"
#include "tablefiles/folder/folder_scan.h"
#include "tablefiles/preview/record_retrieval.h"
#include "tablefiles/run_state.h"

#include <QFile>

namespace {

const char *const kSrc = "old_frm_src";
const char *const kScript = "old_frm_script";
const char *const kServer = "old_frm_server";

std::vector<CSourceTableSpec> Tables()
{
    return {
        // Rows of fixed length: every kind of value those servers had, NULL in every
        // nullable column once. The ZEROFILL values fill their width (the preview shows
        // the number, the server pads it).
        {"old_fix",
         {"id INT NOT NULL", "ti TINYINT", "tz TINYINT(3) UNSIGNED ZEROFILL", "si SMALLINT",
          "mi MEDIUMINT UNSIGNED", "bi BIGINT", "f FLOAT", "d DOUBLE(10,2)", "dt DATE", "tm TIME",
          "dtt DATETIME", "ts TIMESTAMP NULL DEFAULT NULL", "y YEAR", "c CHAR(10)",
          "cb CHAR(6) CHARACTER SET latin1 COLLATE latin1_bin", "e ENUM('a','b c','d')", "s SET('x','y','z')",
          "PRIMARY KEY (id)"},
         "ROW_FORMAT=FIXED",
         {"INSERT INTO old_fix VALUES (1,-128,123,-32768,16777215,-9223372036854775807,1.5,-12345678.25,"
          "'2004-02-29','-838:59:59','1999-12-31 23:59:59','2004-01-02 03:04:05',2155,'ab  ','Zz','b c','x,z')",
          "INSERT INTO old_fix VALUES (2,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,"
          "NULL,NULL)",
          "INSERT INTO old_fix VALUES (3,127,255,32767,0,9223372036854775807,-3.25e-10,0,'0000-00-00','00:00:00',"
          "'0000-00-00 00:00:00','1970-01-01 00:00:01',1901,'','',"
          "'d','')"}},
        // Rows of variable length: the CHARs of 4 or more characters are VARCHARs to the
        // server, TEXT and BLOB of every size, and a row long enough to be split.
        {"old_dyn",
         {"id INT NOT NULL", "v CHAR(30)", "c3 CHAR(3)", "tt TINYTEXT", "t TEXT", "mb MEDIUMBLOB", "lt LONGTEXT",
          "b BLOB", "n INT", "PRIMARY KEY (id)"},
         "ROW_FORMAT=DYNAMIC",
         {"INSERT INTO old_dyn VALUES (1,'a  b  ','xy','tiny','text',X'00FF0A0D5C2C','long',X'',7)",
          "INSERT INTO old_dyn VALUES (2,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL)",
          "INSERT INTO old_dyn VALUES (3,'','','','',REPEAT(X'01FE',40000),REPEAT('q',70000),REPEAT('b',600),-1)",
          "UPDATE old_dyn SET t = REPEAT('grown ', 3000) WHERE id = 1"}},
    };
}

// rows (cells joined by tabs) without the cells of the columns of the given data types.
QStringList WithoutCells(const QStringList &rows, const QStringList &dataTypes, const QStringList &leftOut)
{
    QStringList out;
    for (const QString &row : rows) {
        const QStringList cells = row.split(QLatin1Char('\t'));
        QStringList kept;
        for (qsizetype i = 0; i < cells.size(); ++i) {
            if (!leftOut.contains(dataTypes.value(i)))
                kept << cells[i];
        }
        out << kept.join(QLatin1Char('\t'));
    }
    return out;
}

} // namespace

class FrmOldLayout : public CServerDatabasesTest
{
protected:
    FrmOldLayout() : CServerDatabasesTest({kSrc, kScript, kServer}) {}

    // Makes the tables, then puts the old form of each .frm in place of the server's own.
    void MakeTables()
    {
        ASSERT_TRUE(MakeSourceTables(server, kSrc, Tables(), classicDir.path()));
        for (const CSourceTableSpec &spec : Tables()) {
            QByteArray old;
            QString error;
            ASSERT_TRUE(ConvertClassicToOldLayout(ReadFileBytes(classicDir.path() + "/" + spec.name + ".frm"), &old,
                                                  &error))
                << spec.name << ": " << error.toStdString();
            ASSERT_TRUE(WriteFileBytes(Folder() + "/" + spec.name + ".frm", old));
        }
        ASSERT_TRUE(FlushSourceTables(server, kSrc));
        // The server opens every table through its old .frm.
        for (const CSourceTableSpec &spec : Tables()) {
            QString error;
            server.Query(QStringLiteral("SELECT COUNT(*) FROM `%1`").arg(spec.name), kSrc, &error);
            ASSERT_TRUE(error.isEmpty()) << spec.name << ": " << error.toStdString();
        }
    }

    QString Folder() const { return server.dataDir + "/" + kSrc; }

    // The preview and both saves of every table, its rows read from sourceFolder, must
    // give what the server reads.
    void CheckEveryPath(const QString &sourceFolder)
    {
        QStringList names;
        for (const CSourceTableSpec &spec : Tables()) {
            SCOPED_TRACE(spec.name);
            names << spec.name;
            const QString indexPath = sourceFolder + "/" + spec.name + ".MYI";
            CTableDefinition list;
            ASSERT_EQ(list.LoadTableDefinition(indexPath), 0);
            EXPECT_EQ(list.m_arrColumnNames, ColumnNames(server, kSrc, spec.name));
            CCapturePane pane(list);
            g_bRetrieving = 1;
            RetrieveTableRecords(pane, indexPath);
            g_bRetrieving = 0;
            const QStringList dataTypes = server.Query("SELECT data_type FROM information_schema.columns WHERE "
                                                       "table_schema='" + QString(kSrc) + "' AND table_name='" +
                                                       spec.name + "' ORDER BY ordinal_position");
            // The preview writes FLOAT and DOUBLE in its own form; the saves show they are the
            // server's values.
            EXPECT_EQ(WithoutCells(PreviewRows(pane.sink.rows, dataTypes), dataTypes, {"float", "double"}),
                      WithoutCells(ServerRows(server, kSrc, spec.name, ColumnNames(server, kSrc, spec.name)), dataTypes,
                                   {"float", "double"}));
            // The primary key is read from the old key headers.
            QFile frm(Folder() + "/" + spec.name + ".frm");
            ASSERT_TRUE(frm.open(QIODevice::ReadOnly));
            EXPECT_EQ(ReadPrimaryKeyFields(frm), QStringLiteral("1"));
        }

        ASSERT_NO_FATAL_FAILURE(SaveTablesBothWays(server, Folder(), sourceFolder, names, out.path(), kScript, kServer));
        for (const CSourceTableSpec &spec : Tables()) {
            SCOPED_TRACE(spec.name);
            const QStringList columns = ColumnNames(server, kSrc, spec.name);
            const QStringList want = ServerRows(server, kSrc, spec.name, columns);
            EXPECT_EQ(ServerRows(server, kScript, spec.name, columns), want) << "script";
            EXPECT_EQ(ServerRows(server, kServer, spec.name, columns), want) << "server";
            const QStringList types = ColumnTypes(server, kSrc, spec.name);
            EXPECT_EQ(ColumnTypes(server, kScript, spec.name), types) << "script";
            EXPECT_EQ(ColumnTypes(server, kServer, spec.name), types) << "server";
            // The primary key comes back too.
            const QString keyQuery = "SELECT GROUP_CONCAT(column_name ORDER BY seq_in_index) FROM "
                                     "information_schema.statistics WHERE table_schema='%1' AND table_name='" +
                                     QString(spec.name) + "' AND index_name='PRIMARY'";
            EXPECT_EQ(server.Query(keyQuery.arg(kServer)), QStringList{"id"});
        }
    }

    ScopedTempDir classicDir, out, copies;
};

TEST_F(FrmOldLayout, PreviewAndBothSavesGiveWhatTheServerReads)
{
    ASSERT_NO_FATAL_FAILURE(MakeTables());
    ASSERT_NO_FATAL_FAILURE(CheckEveryPath(Folder()));
}

// Without the index file the rows are read by the definition alone: the old CHAR that the
// server calls a VARCHAR is still a CHAR in the row.
TEST_F(FrmOldLayout, IndexFileMissing)
{
    ASSERT_NO_FATAL_FAILURE(MakeTables());
    for (const CSourceTableSpec &spec : Tables()) {
        for (const char *ext : {".frm", ".MYD"})
            ASSERT_TRUE(CopyFileReplacing(Folder() + "/" + spec.name + ext, copies.path() + "/" + spec.name + ext));
    }
    ASSERT_NO_FATAL_FAILURE(CheckEveryPath(copies.path()));
}


// A record whose pack flag names no type the server knows loses the definition cleanly, as
// a damaged file does; it is never read as a record of the later form.
TEST_F(FrmOldLayout, UnknownPackedTypeFailsTheLoad)
{
    ASSERT_NO_FATAL_FAILURE(MakeTables());
    QByteArray old = ReadFileBytes(Folder() + "/old_fix.frm");
    ClassicFrmLayout layout;
    ASSERT_TRUE(DescribeClassicFrm(old, &layout));
    // The second field's pack flag: a number of type 6 (the NULL type).
    const qsizetype flag = layout.fieldRecords + 11 + 6;
    old[flag] = char(0x02 | (6 << 3));
    old[flag + 1] = 0;
    const QString path = out.path() + "/bad.frm";
    ASSERT_TRUE(WriteFileBytes(path, old));
    CTableDefinition list;
    EXPECT_EQ(list.LoadTableDefinition(path), 1);
    EXPECT_TRUE(list.m_arrColumnNames.isEmpty());
    EXPECT_TRUE(list.m_columns.empty());
}
