// Tables made with CHECKSUM=1 keep a checksum byte at the end of every packed record, and a
// record whose bytes disagree with it is damage, not a row. The guard against losing good
// rows: every row of sound server-written tables of each kind (every column type, NULLs,
// spaces and zeros the packing leaves out, VARCHARs with two length bytes, BLOBs long
// enough to be read in pieces, records split over several blocks, fixed rows) is read, with
// the .MYI and without it, and none is given up. Then the check itself: one changed byte
// inside a value makes that row, and only that row, go.
#include "support/file_bytes.h"
#include "support/qstring_printer.h"
#include "support/row_capture.h"
#include "support/server_databases_fixture.h"
#include "support/source_tables.h"
#include "support/test_env.h"

#include <QTemporaryDir>

namespace {

const char *const kSrc = "cks_src";

QString Numbers(int from, int to)
{
    return QString("(WITH RECURSIVE s(n) AS (SELECT %1 UNION ALL SELECT n + 1 FROM s WHERE n < %2) SELECT n FROM s) q")
        .arg(from)
        .arg(to);
}

std::vector<CSourceTableSpec> Tables()
{
    std::vector<CSourceTableSpec> t;
    // Every column kind the packing treats its own way: numbers (zeros left out), CHARs
    // (end spaces left out, leading spaces kept), BINARY, VARCHARs with one and two length
    // bytes, BLOBs and TEXTs, ENUM, SET, BIT in the flag bytes and in the field, a two-byte
    // character set; rows of all values, all NULL, zeros and empty strings.
    t.push_back({"ck_types",
                 {"id INT NOT NULL", "ti TINYINT", "si SMALLINT UNSIGNED", "mi MEDIUMINT", "bi BIGINT", "f FLOAT",
                  "d DOUBLE", "de DECIMAL(12,3)", "dt DATE", "tm TIME", "dtm DATETIME", "yr YEAR", "c CHAR(12)",
                  "cu CHAR(6) CHARACTER SET ucs2", "cb BINARY(5)", "v VARCHAR(20)", "vl VARCHAR(400)",
                  "vb VARBINARY(8)", "tt TINYTEXT", "tx TEXT", "mb MEDIUMBLOB", "en ENUM('a','b','c')",
                  "st SET('x','y','z')", "b3 BIT(3)", "b17 BIT(17)", "z INT(6) UNSIGNED ZEROFILL", "c3 CHAR(3)",
                  "ts TIMESTAMP NULL DEFAULT NULL", "cw CHAR(100) CHARACTER SET utf8mb4", "PRIMARY KEY (id)"},
                 "CHECKSUM=1",
                 {"INSERT INTO ck_types VALUES (1,-5,65535,-8388608,9223372036854775807,1.5,-2.25e100,-123456789.125,"
                  "'2020-02-29','-838:59:59','1999-12-31 23:59:59',2155,'  lead trail ',_ucs2 X'00410020',"
                  "X'0001020300','vv  ',REPEAT('long',100),X'00FF',' t ',REPEAT('text ',50),REPEAT(X'00FF',300),"
                  "'b','x,z',b'101',b'10000000000000001',NULL,NULL,NULL,NULL)",
                  "INSERT INTO ck_types (id) VALUES (2)",
                  "INSERT INTO ck_types VALUES (3,0,0,0,0,0,0,0,'0000-00-00','00:00:00','0000-00-00 00:00:00',0,'',"
                  "'',X'0000000000','','','','','','','a','',0,0,NULL,NULL,NULL,NULL)",
                  "INSERT INTO ck_types VALUES (4,1,NULL,2,NULL,3,NULL,4,NULL,'01:02:03',NULL,1901,NULL,'ab',NULL,"
                  "'x',NULL,X'20',NULL,'y',NULL,'c',NULL,b'1',NULL,NULL,NULL,NULL,NULL)",
                  "INSERT INTO ck_types VALUES (5,NULL,1,NULL,2,NULL,3,NULL,'2001-01-01',NULL,'2001-01-01 00:00:01',"
                  "NULL,'           x',NULL,'abc',NULL,REPEAT(' ',300),NULL,'z',NULL,X'00',NULL,'y',NULL,b'1',"
                  "NULL,NULL,NULL,NULL)",
                  // (Made longer than they were written: these rows are split too.)
                  "UPDATE ck_types SET z = 0, c3 = 'a ', ts = '2001-02-03 04:05:06', cw = REPEAT('w', 200) "
                  "WHERE id = 1",
                  "UPDATE ck_types SET z = 7, c3 = '   ', cw = 'short  ' WHERE id = 3",
                  "UPDATE ck_types SET z = 123456, c3 = 'xyz', cw = REPEAT(_utf8mb4 X'C3A9', 100) WHERE id = 4"}});
    // No nullable column: no flag bytes before the columns.
    t.push_back({"ck_notnull",
                 {"id INT NOT NULL", "v VARCHAR(30) NOT NULL", "c CHAR(8) NOT NULL", "PRIMARY KEY (id)"},
                 "CHECKSUM=1",
                 {"INSERT INTO ck_notnull SELECT n, REPEAT('n', n % 31), IF(n % 3 = 0, '', CONCAT('c', n)) FROM " +
                  Numbers(1, 200)}});
    // Deleted blocks, holes filled by longer rows and rows grown by UPDATE (records split
    // over several blocks), and a value longer than the row read whole.
    t.push_back({"ck_split",
                 {"id INT NOT NULL", "v VARCHAR(200)", "t TEXT", "b LONGBLOB", "PRIMARY KEY (id)"},
                 "CHECKSUM=1",
                 {"INSERT INTO ck_split SELECT n, CONCAT('v', n, REPEAT('a', n % 13)), IF(n % 4 = 0, NULL, "
                  "CONCAT('text ', n)), IF(n % 9 = 0, UNHEX(REPEAT('01020304', n % 40)), NULL) FROM " + Numbers(1, 400),
                  "DELETE FROM ck_split WHERE id % 5 = 0",
                  "INSERT INTO ck_split SELECT 1000 + n, CONCAT('long ', n, REPEAT('b', 100)), "
                  "REPEAT(CHAR(97 + n % 26), n % 300), NULL FROM " + Numbers(1, 150),
                  "UPDATE ck_split SET v = CONCAT(v, REPEAT('c', 120)), t = CONCAT(IFNULL(t, ''), REPEAT('d', 200)) "
                  "WHERE id % 7 = 1",
                  "UPDATE ck_split SET b = REPEAT(CONCAT('blob', CHAR(0), CHAR(255)), 400000) WHERE id = 123"}});
    // Fixed rows keep no checksum of their own (their extra byte is zero).
    t.push_back({"ck_fixed",
                 {"id INT NOT NULL", "c CHAR(10)", "n INT", "PRIMARY KEY (id)"},
                 "CHECKSUM=1 ROW_FORMAT=FIXED",
                 {"INSERT INTO ck_fixed SELECT n, IF(n % 5 = 0, NULL, CONCAT('f', n)), IF(n % 3 = 0, NULL, n) FROM " +
                  Numbers(1, 100)}});
    return t;
}

} // namespace

class RowChecksum : public CServerDatabasesTest
{
protected:
    RowChecksum() : CServerDatabasesTest({kSrc}) {}

    // Makes tables in kSrc and copies the files of each with the extensions exts into
    // m_copies; the rows are read from there with the server's own definitions.
    void MakeTables(const std::vector<CSourceTableSpec> &tables, std::initializer_list<const char *> exts)
    {
        ASSERT_TRUE(m_frmDir.isValid() && m_copies.isValid());
        ASSERT_TRUE(MakeSourceTables(server, kSrc, tables, m_frmDir.path()));
        for (const CSourceTableSpec &spec : tables) {
            for (const char *ext : exts)
                ASSERT_TRUE(CopyFileReplacing(SourcePath(spec.name, ext), CopyPath(spec.name, ext)));
        }
    }
    QString SourcePath(const char *table, const char *ext) const
    {
        return server.dataDir + "/" + kSrc + "/" + table + ext;
    }
    QString CopyPath(const char *table, const char *ext) const { return m_copies.path() + "/" + table + ext; }
    CRowCaptureSink Preview(const QString &folder, const char *table)
    {
        return PreviewTableSink(SourcePath(table, ".MYI"), folder + "/" + table + ".MYI");
    }
    QStringList ServerIds(const char *table, const char *where = "TRUE")
    {
        return server.Query(QString("SELECT id FROM %1 WHERE %2 ORDER BY id").arg(table, where), kSrc);
    }

    QTemporaryDir m_frmDir, m_copies;
};

TEST_F(RowChecksum, EveryRowOfSoundTablesIsKept)
{
    REQUIRE_SERVER();
    ASSERT_NO_FATAL_FAILURE(MakeTables(Tables(), {".frm", ".MYD"}));
    for (const QString &from : {server.dataDir + "/" + kSrc, m_copies.path()}) {
        for (const CSourceTableSpec &spec : Tables()) {
            SCOPED_TRACE(spec.name);
            SCOPED_TRACE(from == m_copies.path() ? "without its .MYI" : "with its .MYI");
            const CRowCaptureSink rows = Preview(from, spec.name);
            EXPECT_EQ(IdsInOrder(rows.rows), ServerIds(spec.name));
            EXPECT_TRUE(rows.abandoned.empty());
        }
    }
}

// A value changed after the row was written: the row reads as columns, but its checksum
// gives it away. It is dropped; the rows before and after it are read.
TEST_F(RowChecksum, RowWhoseBytesDisagreeWithItsChecksumIsDropped)
{
    REQUIRE_SERVER();
    ASSERT_NO_FATAL_FAILURE(MakeTables(
        {{"ck_one",
          {"id INT NOT NULL", "v VARCHAR(30)", "n INT", "PRIMARY KEY (id)"},
          "CHECKSUM=1",
          {"INSERT INTO ck_one SELECT n, CONCAT('value-', LPAD(n, 5, '0')), n * 3 FROM " + Numbers(1, 50)}}},
        {".frm", ".MYI"}));
    const QByteArray data = ReadFileBytes(SourcePath("ck_one", ".MYD"));
    const qsizetype text = data.indexOf("value-00017");
    ASSERT_GE(text, 0);
    // A byte of the VARCHAR's text, and one of the INT after it.
    for (const qsizetype at : {text + 10, text + 12}) {
        SCOPED_TRACE(at - text);
        QByteArray bytes = data;
        bytes[at] = char(bytes[at] ^ 0x04);
        ASSERT_TRUE(WriteFileBytes(CopyPath("ck_one", ".MYD"), bytes));
        EXPECT_EQ(IdsInOrder(Preview(m_copies.path(), "ck_one").rows), ServerIds("ck_one", "id <> 17"));
    }
}

// A table whose every record disagrees with the checksum computed here keeps a checksum of
// another kind (an older server's): its rows are read without the check, not all dropped.
TEST_F(RowChecksum, TableWhoseEveryRecordDisagreesIsReadWithoutTheCheck)
{
    REQUIRE_SERVER();
    ASSERT_NO_FATAL_FAILURE(MakeTables({{"ck_all",
                                         {"id INT NOT NULL", "v VARCHAR(30)", "PRIMARY KEY (id)"},
                                         "CHECKSUM=1",
                                         {"INSERT INTO ck_all SELECT seq, REPEAT('a', seq % 25) FROM seq_1_to_60"}}},
                                       {".frm", ".MYI"}));
    // Every record is one block of type 1 (3 header bytes) or 3 (4, and unused bytes after
    // the record); its checksum byte is its last.
    QByteArray data = ReadFileBytes(SourcePath("ck_all", ".MYD"));
    int records = 0;
    for (qsizetype at = 0; at < data.size();) {
        const int type = uint8_t(data[at]);
        ASSERT_TRUE(type == 1 || type == 3) << at;
        const qsizetype length = (uint8_t(data[at + 1]) << 8) | uint8_t(data[at + 2]);
        const qsizetype header = type == 1 ? 3 : 4;
        const qsizetype tail = type == 1 ? 0 : uint8_t(data[at + 3]);
        data[at + header + length - 1] = char(data[at + header + length - 1] ^ 0xA5);
        at += header + length + tail;
        ++records;
    }
    ASSERT_EQ(records, 60);
    ASSERT_TRUE(WriteFileBytes(CopyPath("ck_all", ".MYD"), data));
    EXPECT_EQ(IdsInOrder(Preview(m_copies.path(), "ck_all").rows), ServerIds("ck_all"));
}
