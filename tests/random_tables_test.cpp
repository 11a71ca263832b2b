// Tables of random columns, options, rows and churn, made by the test server from a seed:
// the preview's cells, the script save loaded by the mariadb client and the server-mode save
// must all give what the server itself reads from the same files, and the recreated columns
// must have the original's types. The hand-picked tables of the other suites show the cases
// someone thought of; this one tries the space between them.
//
// A fixed set of seeds runs by default. DRAVOLIN_RANDOM_TABLES_SEEDS=first:count runs others
// (by hand, for many seeds); a failure names its seed and the table's CREATE statement.
// DRAVOLIN_RANDOM_TABLES_KEEP=1 leaves the databases on the server for reading by hand.
#include "support/both_ways_save.h"
#include "support/frm_builder.h"
#include "support/old_temporal_columns.h"
#include "support/random_table.h"
#include "support/row_capture.h"
#include "support/server_databases_fixture.h"
#include "support/server_reading.h"
#include "support/source_tables.h"
#include "support/temporal_format_setting.h"
#include "support/test_env.h"
#include "tablefiles/definition/table_definition.h"
#include "tablefiles/folder/folder_scan.h"
#include "tablefiles/preview/record_retrieval.h"
#include "tablefiles/run_state.h"

#include <QDir>
#include <QFile>

#include <array>
#include <cstdint>
#include <vector>

namespace {

const char *const kSrc = "rt_src";
const char *const kScript = "rt_script";
const char *const kServer = "rt_server";

// Seeds that once showed a difference stay here, with a few plain ones.
std::vector<uint64_t> SeedsToRun()
{
    const QString range = qEnvironmentVariable("DRAVOLIN_RANDOM_TABLES_SEEDS");
    if (!range.isEmpty()) {
        const QStringList parts = range.split(':');
        const uint64_t first = parts.value(0).toULongLong();
        const uint64_t count = parts.size() > 1 ? parts.value(1).toULongLong() : 1;
        std::vector<uint64_t> seeds;
        for (uint64_t i = 0; i < count; ++i)
            seeds.push_back(first + i);
        return seeds;
    }
    // 1 and 2 hold SET columns in UCS-2 and UTF-32 (their .frm keeps the values in hex, and
    // a SET's comma is of the column's character set).
    // From kFirstKeysSeed on, tables with keys: 1000004 has two hidden hash columns and
    // deleted rows.
    // 6, 11 and 1000009 make their tables in MySQL 5.6's temporal format; 11's compressed
    // table keeps columns of MariaDB's own format beside them.
    return {1, 2, 3, 6, 9, 11, kFirstKeysSeed + 4, kFirstKeysSeed + 9, kFirstKeysSeed + 14};
}

QStringList DataTypes(const TestServer &server, const QString &db, const QString &table)
{
    return server.Query("SELECT data_type FROM information_schema.columns WHERE table_schema='" + db +
                        "' AND table_name='" + table + "' ORDER BY ordinal_position");
}

// How the server marks a TIME, DATETIME or TIMESTAMP column stored in MariaDB's own format
// rather than MySQL 5.6's.
const char *const kOldTemporalMark = " /* mariadb-5.3 */";

// Each column's name, full type, character set, collation and nullability. A recreated
// temporal column takes the format the target server's setting names, whatever the source
// had (no SQL names the format), so the type is compared without the server's mark of it.
QStringList ColumnDefinitions(const TestServer &server, const QString &db, const QString &table)
{
    return server.Query(QStringLiteral("SELECT column_name, REPLACE(column_type,'%1',''), IFNULL(character_set_name,'-'), ")
                            .arg(QString::fromLatin1(kOldTemporalMark)) +
                        "IFNULL(collation_name,'-'), is_nullable FROM information_schema.columns WHERE table_schema='" +
                        db + "' AND table_name='" + table + "' ORDER BY ordinal_position");
}

// The table's columns that the server keeps in MariaDB's own temporal format.
QStringList OldFormatTemporals(const TestServer &server, const QString &db, const QString &table)
{
    return server.Query(QStringLiteral("SELECT column_name FROM information_schema.columns WHERE table_schema='%1' "
                                       "AND table_name='%2' AND column_type LIKE '%%3' ORDER BY ordinal_position")
                            .arg(db, table, QString::fromLatin1(kOldTemporalMark)));
}

QByteArray NumberText(const QByteArray &text, const QString &dataType);
bool IsNumberType(const QString &dataType);

bool IsFixedBinaryType(const QString &dataType)
{
    return dataType == "inet6" || dataType == "uuid";
}

// The server's reading of a table, each row as its cells' bytes in hex (NULL as <NULL>),
// sorted. With forPreview, an INET6/UUID cell is its binary form and the server's text (what
// the preview saves and shows); otherwise it is the text, as the saves are read back.
QStringList ServerRows(const TestServer &server, const QString &db, const QString &table, const QStringList &columns,
                       const QStringList &dataTypes, bool forPreview)
{
    QStringList exprs;
    for (int i = 0; i < columns.size(); ++i) {
        // The text of a FLOAT, and of a FLOAT(M,D) or DOUBLE(M,D), is cut short (to six digits,
        // to D decimals) and would hide a value saved short; as a double it is exact.
        if (dataTypes.value(i) == "float" || dataTypes.value(i) == "double")
            exprs << QStringLiteral("IFNULL(HEX(CONCAT(CAST(`%1` AS DOUBLE))),'<NULL>')").arg(columns[i]);
        else if (forPreview && IsFixedBinaryType(dataTypes.value(i)))
            exprs << QStringLiteral("IFNULL(CONCAT(HEX(`%1`),'/',CAST(`%1` AS CHAR CHARACTER SET utf8mb4)),'<NULL>')")
                         .arg(columns[i]);
        else
            exprs << QStringLiteral("IFNULL(HEX(CONCAT(`%1`)),'<NULL>')").arg(columns[i]);
    }
    QString error;
    QStringList rows = server.Query("SELECT " + exprs.join(",") + " FROM `" + table + "`", db, &error);
    EXPECT_TRUE(error.isEmpty()) << db.toStdString() << "." << table.toStdString() << ": " << error.toStdString();
    if (forPreview) {
        for (QString &row : rows) {
            QStringList cells = row.split('\t');
            for (int i = 0; i < cells.size(); ++i) {
                if (IsNumberType(dataTypes.value(i)) && cells[i] != "<NULL>")
                    cells[i] = QString::fromLatin1(
                        NumberText(QByteArray::fromHex(cells[i].toLatin1()), dataTypes.value(i)).toHex().toUpper());
            }
            row = cells.join('\t');
        }
    }
    rows.sort();
    return rows;
}

// A number's text in one form, so that two texts of the same value compare equal: decimals
// without leading zeros, trailing fraction zeros or the sign of a zero; floating-point
// numbers as the double they read as.
QByteArray NumberText(const QByteArray &text, const QString &dataType)
{
    if (dataType == "float" || dataType == "double") {
        bool ok = false;
        const double value = text.toDouble(&ok);
        if (!ok)
            return text;
        // The preview writes a FLOAT as the shortest text that reads back as the same float.
        return QByteArray::number(dataType == "float" ? double(float(value)) : value, 'g', 17);
    }
    QByteArray digits = text;
    const bool negative = digits.startsWith('-');
    if (negative)
        digits.remove(0, 1);
    while (digits.startsWith('0'))
        digits.remove(0, 1);
    if (digits.contains('.')) {
        while (digits.endsWith('0'))
            digits.chop(1);
        if (digits.endsWith('.'))
            digits.chop(1);
    }
    if (digits.startsWith('.'))
        digits.prepend('0');
    if (digits.isEmpty())
        return "0";
    return negative ? "-" + digits : digits;
}

bool IsNumberType(const QString &dataType)
{
    static const QStringList types{"tinyint", "smallint", "mediumint", "int", "bigint", "float", "double", "decimal"};
    return types.contains(dataType);
}

// A preview cell in the form the comparison takes: numbers by value (the preview's number
// texts, such as .18, are its own), fixed binary values with the text shown beside.
QString PreviewCell(const QString &type, const QByteArray &saved, const CapturedCell &cell)
{
    if (IsNumberType(type))
        return QString::fromLatin1(NumberText(saved, type).toHex().toUpper());
    if (IsFixedBinaryType(type))
        return QString::fromLatin1(saved.toHex().toUpper()) + "/" + QString::fromStdString(cell.shown);
    return QString::fromLatin1(saved.toHex().toUpper());
}

// What differs between the server's rows and ours, short enough to read: the count of rows
// and, row by row in sorted order, the first cells that differ with their column and type.
std::string Difference(const QStringList &want, const QStringList &got, const QStringList &columns,
                       const QStringList &types)
{
    if (want == got)
        return std::string();
    QStringList notes;
    if (want.size() != got.size())
        notes << QStringLiteral("%1 rows, %2 expected").arg(got.size()).arg(want.size());
    for (qsizetype r = 0; r < std::min(want.size(), got.size()) && notes.size() < 12; ++r) {
        const QStringList w = want[r].split('\t'), g = got[r].split('\t');
        for (qsizetype c = 0; c < std::max(w.size(), g.size()) && notes.size() < 12; ++c) {
            if (w.value(c) != g.value(c)) {
                notes << QStringLiteral("row %1 %2 (%3): got %4, want %5")
                             .arg(r)
                             .arg(columns.value(c), types.value(c), g.value(c).left(160), w.value(c).left(160));
            }
        }
    }
    return notes.join('\n').toStdString();
}

// The primary key's columns as the server reports them, in the key's order.
QStringList PrimaryKeyColumns(const TestServer &server, const QString &db, const QString &table)
{
    return server.Query(QStringLiteral("SELECT column_name FROM information_schema.statistics WHERE table_schema='%1' "
                                       "AND table_name='%2' AND index_name='PRIMARY' ORDER BY seq_in_index")
                            .arg(db, table));
}

// Every key as the server reports it: name, uniqueness, part, column, prefix and kind.
QStringList AllKeys(const TestServer &server, const QString &db, const QString &table)
{
    return server.Query(QStringLiteral("SELECT index_name, non_unique, seq_in_index, column_name, IFNULL(sub_part,'-'), "
                                       "index_type FROM information_schema.statistics WHERE table_schema='%1' "
                                       "AND table_name='%2' ORDER BY index_name, seq_in_index")
                            .arg(db, table));
}

// The key string the folder scan must read: the primary key's field numbers in key order,
// "FK" for a table whose first key is another one, nothing for a table without keys.
QString ExpectedKeyString(const TestServer &server, const QString &db, const QString &table)
{
    // A query that failed would read as a table without a primary key.
    QString error;
    const QStringList positions = server.Query(
        QStringLiteral("SELECT c.ordinal_position FROM information_schema.statistics s JOIN information_schema.columns c "
                       "USING (table_schema, table_name, column_name) WHERE s.table_schema='%1' AND s.table_name='%2' "
                       "AND s.index_name='PRIMARY' ORDER BY s.seq_in_index")
            .arg(db, table),
        QString(), &error);
    EXPECT_EQ(error.toStdString(), "");
    if (!positions.isEmpty())
        return positions.join(QString());
    const QStringList keys = server.Query(QStringLiteral("SELECT COUNT(*) FROM information_schema.statistics WHERE "
                                                         "table_schema='%1' AND table_name='%2'")
                                              .arg(db, table),
                                          QString(), &error);
    EXPECT_EQ(error.toStdString(), "");
    return keys == QStringList{"0"} ? QString() : QStringLiteral("FK");
}

QStringList KeyColumnsOf(const CTableDefinition &definition)
{
    QStringList names;
    for (const int i : definition.PrimaryKeyColumns())
        names << definition.m_arrColumnNames.value(i);
    return names;
}

bool CopyFile(const QString &from, const QString &to)
{
    QFile::remove(to);
    return QFile::copy(from, to) && QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner);
}

} // namespace

class RandomTables : public CServerDatabasesTest, public ::testing::WithParamInterface<uint64_t>
{
protected:
    RandomTables() : CServerDatabasesTest(qEnvironmentVariableIsSet("DRAVOLIN_RANDOM_TABLES_KEEP") ? QStringList() : QStringList{kSrc, kScript, kServer}) {}

    ScopedTempDir frmDir, copies, out;
};

// Makes the tables on the server, leaves their files as each one's state says, and compares
// the preview and both saves with the server's reading.
void CheckTables(const TestServer &server, const std::vector<CRandomTable> &tables, uint64_t seed,
                 const QString &frmDirPath, const QString &copiesPath, const QString &outPath)
{
    ASSERT_TRUE(RecreateDatabase(server, kSrc));
    const QString serverFolder = server.dataDir + "/" + kSrc;
    QStringList names;
    for (const CRandomTable &table : tables) {
        // The server takes the format of a new table's temporal columns from its global
        // setting; the rows are written in the format the .frm names.
        const CTemporalFormatSetting format(server, table.temporal56);
        ASSERT_TRUE(format.Ok()) << format.Error().toStdString();
        QString error;
        ASSERT_TRUE(server.Exec("SET sql_mode=''; " + table.CreateStatement(), kSrc, &error))
            << "seed " << seed << ": " << error.toStdString() << "\n" << table.CreateStatement().toStdString();
        if (!table.oldTemporalColumns.isEmpty()) {
            ASSERT_TRUE(SwitchToOldTemporalFormat(serverFolder + "/" + table.name + ".frm", table.oldTemporalColumns, &error))
                << error.toStdString();
            ASSERT_TRUE(FlushSourceTables(server, kSrc));
        }
        for (const QString &sql : table.statements) {
            ASSERT_TRUE(server.Exec("SET sql_mode=''; SET NAMES utf8mb4; " + sql, kSrc, &error))
                << "seed " << seed << ": " << error.right(300).toStdString() << "\n" << sql.left(2000).toStdString()
                << "\n" << table.CreateStatement().toStdString() << "\nold temporal format: "
                << table.oldTemporalColumns.join(',').toStdString();
        }
        // myisampack wants rows to pack.
        if (IsCompressedState(table.state) &&
            server.Query("SELECT COUNT(*) FROM `" + table.name + "`", kSrc) == QStringList{"0"}) {
            ASSERT_TRUE(server.Exec("SET sql_mode=''; SET NAMES utf8mb4; " + table.fallbackRow, kSrc, &error)) << error.toStdString();
        }
        if (table.temporal56) {
            EXPECT_EQ(OldFormatTemporals(server, kSrc, table.name).join(',').toStdString(),
                      table.oldTemporalColumns.join(',').toStdString())
                << table.name.toStdString();
        }
        names << table.name;
    }
    ASSERT_TRUE(FlushSourceTables(server, kSrc));
    for (const CRandomTable &table : tables) {
        if (IsCompressedState(table.state)) {
            ASSERT_NO_FATAL_FAILURE(CompressTable(serverFolder, table.name));
        }
    }
    ASSERT_TRUE(FlushSourceTables(server, kSrc));

    // Every table is read from a folder of copies: without its .MYI where the state says so.
    // The definition is the server's own .frm, or its classic-layout copy where the seed asks
    // for one and the classic layout can carry the table.
    for (const CRandomTable &table : tables) {
        for (const char *ext : {".frm", ".MYD", ".MYI"}) {
            // The folder may hold the .MYI of an earlier state's table of the same name.
            if (QString(ext) == ".MYI" && IsMyiMissingState(table.state)) {
                QFile::remove(copiesPath + "/" + table.name + ext);
                continue;
            }
            ASSERT_TRUE(CopyFile(serverFolder + "/" + table.name + ext, copiesPath + "/" + table.name + ext));
        }
        bool classic = false;
        if (table.classicFrm)
            classic = BuildClassicFrmFromServer(server, kSrc, table.name, frmDirPath + "/" + table.name + ".frm");
        if (!classic) {
            ASSERT_TRUE(CopyFile(serverFolder + "/" + table.name + ".frm", frmDirPath + "/" + table.name + ".frm"));
        }
    }

    for (const CRandomTable &table : tables) {
        const QString create = server.Query("SHOW CREATE TABLE `" + table.name + "`", kSrc).join('\n');
        SCOPED_TRACE(create.toStdString());
        SCOPED_TRACE(StateName(table.state));
        CTableDefinition list;
        ASSERT_EQ(list.LoadTableDefinition(frmDirPath + "/" + table.name + ".MYI"), 0);
        CCapturePane pane(list);
        g_bRetrieving = 1;
        RetrieveTableRecords(pane, copiesPath + "/" + table.name + ".MYI");
        g_bRetrieving = 0;
        const QStringList columns = ColumnNames(server, kSrc, table.name);
        const QStringList dataTypes = DataTypes(server, kSrc, table.name);
        EXPECT_EQ(Difference(ServerRows(server, kSrc, table.name, columns, dataTypes, true),
                             PreviewRows(pane.sink.rows, dataTypes, PreviewCell), columns, dataTypes),
                  "")
            << "preview";
        EXPECT_TRUE(pane.sink.abandoned.empty());
        // The columns are the table's own (no hidden one), and the key leaf and the key's SQL
        // name the primary key the server reports.
        EXPECT_EQ(list.m_arrColumnNames.join(',').toStdString(), columns.join(',').toStdString());
        EXPECT_EQ(KeyColumnsOf(list).join(',').toStdString(),
                  PrimaryKeyColumns(server, kSrc, table.name).join(',').toStdString());
        QFile frm(frmDirPath + "/" + table.name + ".frm");
        ASSERT_TRUE(frm.open(QIODevice::ReadOnly));
        EXPECT_EQ(ReadPrimaryKeyFields(frm).toStdString(), ExpectedKeyString(server, kSrc, table.name).toStdString());
    }

    ASSERT_NO_FATAL_FAILURE(SaveTablesBothWays(server, frmDirPath, copiesPath, names, outPath, kScript, kServer));
    for (const CRandomTable &table : tables) {
        const QString create = server.Query("SHOW CREATE TABLE `" + table.name + "`", kSrc).join('\n');
        SCOPED_TRACE(create.toStdString());
        SCOPED_TRACE(StateName(table.state));
        const QStringList columns = ColumnNames(server, kSrc, table.name);
        const QStringList dataTypes = DataTypes(server, kSrc, table.name);
        const QStringList want = ServerRows(server, kSrc, table.name, columns, dataTypes, false);
        EXPECT_EQ(Difference(want, ServerRows(server, kScript, table.name, columns, dataTypes, false), columns, dataTypes),
                  "")
            << "script";
        EXPECT_EQ(Difference(want, ServerRows(server, kServer, table.name, columns, dataTypes, false), columns, dataTypes),
                  "")
            << "server";
        const QStringList types = ColumnDefinitions(server, kSrc, table.name);
        EXPECT_EQ(Difference(types, ColumnDefinitions(server, kScript, table.name), {}, {}), "") << "script";
        EXPECT_EQ(Difference(types, ColumnDefinitions(server, kServer, table.name), {}, {}), "") << "server";
        const QStringList keys = AllKeys(server, kSrc, table.name);
        EXPECT_EQ(AllKeys(server, kScript, table.name).join('\n').toStdString(), keys.join('\n').toStdString())
            << "script";
        EXPECT_EQ(AllKeys(server, kServer, table.name).join('\n').toStdString(), keys.join('\n').toStdString())
            << "server";
    }
}

TEST_P(RandomTables, EveryReadingIsTheServers)
{
    REQUIRE_SERVER();
    const uint64_t seed = GetParam();
    SCOPED_TRACE("seed " + std::to_string(seed));
    CheckTables(server, MakeRandomTables(seed), seed, frmDir.path(), copies.path(), out.path());
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomTables, ::testing::ValuesIn(SeedsToRun()));

namespace {

CRandomTable Table(const char *name, QStringList columns, const char *options, QStringList statements,
                   RandomTableState state)
{
    CRandomTable table;
    table.name = QString::fromLatin1(name);
    table.columns = columns;
    table.options = QString::fromLatin1(options);
    table.statements = statements;
    table.state = state;
    table.fallbackRow = statements.value(0);
    return table;
}

} // namespace

class RandomTablesFound : public CServerDatabasesTest
{
protected:
    RandomTablesFound() : CServerDatabasesTest({kSrc, kScript, kServer}) {}
    ScopedTempDir frmDir, copies, out;
};

// What the random tables found, kept as tables of their own, in every state of their files:
// ENUM and SET columns of UCS-2, UTF-16 and UTF-32 (the .frm keeps their values in hex, and
// a SET's members are joined by a comma of the column's character set); CHAR columns of those
// character sets, whose trailing spaces are whole characters (a packed row drops trailing
// 0x20 bytes, which can cut one: U+4E20 ends in 0x20); DOUBLE(M,D) and FLOAT(M,D) with M
// equal to D; CHAR columns of collations numbered past 255 (their padding is dropped as
// any other's); narrow rows of fixed length whose MAX_ROWS gives a short row pointer;
// packed rows with one field left out when zero past a multiple of eight.
TEST_F(RandomTablesFound, EveryReadingIsTheServers)
{
    REQUIRE_SERVER();
    const QString wide = "CONVERT(_utf8mb4 X'E4B8A0' USING %1)"; // U+4E20
    for (const RandomTableState state : {RandomTableState::Usable, RandomTableState::DeletedRows,
                                         RandomTableState::MyiMissing, RandomTableState::Compressed}) {
        SCOPED_TRACE(StateName(state));
        std::vector<CRandomTable> tables;
        tables.push_back(Table(
            "wide_sets",
            {"id INT", "e ENUM('m1','a b','x,y') CHARACTER SET utf32", "s SET('m1','a b','c') CHARACTER SET ucs2",
             "t SET('p','q') CHARACTER SET utf16le", "u ENUM('v1','v2') CHARACTER SET utf16", "n VARCHAR(3)"},
            "",
            {"INSERT INTO wide_sets VALUES (1,'x,y','m1,a b,c','p,q','v2','a'),(2,'m1','a b','q','v1',NULL),"
             "(3,NULL,NULL,NULL,NULL,''),(4,'a b','','','v1','b'),(5,'m1','c,m1','p','v2','c')"},
            state));
        QStringList charRows;
        for (const char *charset : {"ucs2", "utf16", "utf16le", "utf32"}) {
            const QString cs = QString::fromLatin1(charset);
            charRows << QString("INSERT INTO wide_char_%1 VALUES (1,%2,%2,'ab  '),(2,CONCAT(%2,'  '),'x','  '),"
                                "(3,'',NULL,NULL),(4,CONCAT('a',%2,' '),CONCAT(%2,%2),'z'),(5,'q','q','q')")
                            .arg(cs, wide.arg(cs));
        }
        int i = 0;
        for (const char *charset : {"ucs2", "utf16", "utf16le", "utf32"}) {
            const QString cs = QString::fromLatin1(charset);
            for (const char *format : {"ROW_FORMAT=FIXED", "ROW_FORMAT=DYNAMIC"}) {
                CRandomTable t = Table("", {"id INT", "c CHAR(6) CHARACTER SET " + cs, "d CHAR(3) CHARACTER SET " + cs,
                                            "e CHAR(4) CHARACTER SET " + cs},
                                       format, {}, state);
                t.name = QString("wide_char_%1%2").arg(cs).arg(QString(format).endsWith("FIXED") ? "_f" : "_d");
                t.statements << QString(charRows[i]).replace("wide_char_" + cs, t.name);
                t.fallbackRow = t.statements.value(0);
                tables.push_back(t);
            }
            ++i;
        }
        // Nine fields left out when zero: MyISAM stores the last one-byte one whole rather than
        // start a second pack-flag byte for one flag.
        tables.push_back(Table("nine_zero_packed",
                               {"id INT", "b INT", "c INT", "d BIGINT", "e SMALLINT", "f INT", "g INT", "h TINYINT",
                                "i TINYINT", "v VARCHAR(5)"},
                               "",
                               {"INSERT INTO nine_zero_packed VALUES (1,2,3,4,5,6,7,8,9,'x'),(2,0,0,0,0,0,0,0,0,''),"
                                "(3,1,NULL,1,NULL,1,NULL,1,NULL,NULL),(4,0,0,0,0,0,0,0,-1,'y'),(5,9,9,9,9,9,9,0,0,'z')"},
                               state));
        // Collations numbered past 255 (language and NO PAD ones): their CHAR values lose
        // their trailing spaces as any other's do, whole characters in UCS-2 and UTF-16.
        tables.push_back(Table("high_collations",
                               {"id INT", "a CHAR(5) CHARACTER SET latin1 COLLATE latin1_nopad_bin",
                                "b CHAR(4) CHARACTER SET utf8mb4 COLLATE utf8mb4_croatian_ci",
                                "c CHAR(4) CHARACTER SET ucs2 COLLATE ucs2_general_nopad_ci",
                                "d CHAR(3) CHARACTER SET utf16 COLLATE utf16_croatian_ci", "v VARCHAR(3)"},
                               "",
                               {"INSERT INTO high_collations VALUES (1,'ab ','x  ','c ','d  ','v '),"
                                "(2,'','',' ','',NULL),(3,NULL,NULL,NULL,NULL,''),(4,' a','\u00e9','\u00e9 ','q','w'),"
                                "(5,'z','z','z','z','z')"},
                               state));
        tables.push_back(Table("same_decimals", {"id INT", "d DOUBLE(5,5)", "f FLOAT(3,3)", "n VARCHAR(2)"}, "",
                               {"INSERT INTO same_decimals VALUES (1,0.12345,0.123,'a'),(2,-0.5,0.999,NULL),"
                                "(3,NULL,NULL,''),(4,0,-0.001,'b')"},
                               state));
        if (state != RandomTableState::Compressed) {
            for (const char *maxRows : {"1000", "100000000"}) {
                CRandomTable t = Table("", {"m MEDIUMINT UNSIGNED NOT NULL"}, "", {}, state);
                t.name = QString("narrow_%1").arg(maxRows);
                t.options = QString("ROW_FORMAT=FIXED MAX_ROWS=%1").arg(maxRows);
                t.statements << "INSERT INTO " + t.name + " VALUES (1),(0),(16777215),(77),(300),(65536)";
                if (state == RandomTableState::DeletedRows)
                    t.statements << "DELETE FROM " + t.name + " WHERE m = 77";
                t.fallbackRow = t.statements.value(0);
                tables.push_back(t);
            }
        }
        if (state == RandomTableState::DeletedRows) {
            for (CRandomTable &t : tables) {
                if (!t.name.startsWith("narrow"))
                    t.statements << "DELETE FROM " + t.name + " WHERE id = 5";
            }
        }
        ASSERT_NO_FATAL_FAILURE(CheckTables(server, tables, 0, frmDir.path(), copies.path(), out.path()));
    }
}

// What the tables with keys found. A unique key on long values is a hash in a hidden column,
// which is no column of the table (its null flag still takes a bit of the row: eight NULLable
// columns and two such keys need two flag bytes). The primary key is the first key only when
// that one is named PRIMARY: a table whose first key is a plain one, with the word in a later
// key's name or comment, has none (were one recreated, its repeated values would be refused).
// A key part of a column past the 255th, and key names that lie far into a section of many
// keys, still make the primary key what it is.
TEST_F(RandomTablesFound, KeysAreTheServers)
{
    REQUIRE_SERVER();
    for (const RandomTableState state :
         {RandomTableState::Usable, RandomTableState::DeletedRows, RandomTableState::MyiMissing}) {
        SCOPED_TRACE(StateName(state));
        std::vector<CRandomTable> tables;
        tables.push_back(Table("long_unique",
                               {"id INT", "a INT", "b INT", "c INT", "d INT", "e INT", "t TEXT", "v VARCHAR(1200)",
                                "UNIQUE (t)", "UNIQUE KEY `v u` (v, a)"},
                               "",
                               {"INSERT INTO long_unique VALUES (1,2,3,4,5,6,'t1','v1'),(2,NULL,NULL,NULL,NULL,NULL,NULL,"
                                "NULL),(3,0,0,0,0,0,REPEAT('x',3000),REPEAT('y',1200)),(4,NULL,1,NULL,1,NULL,'','')"},
                               state));
        if (state == RandomTableState::DeletedRows)
            tables.back().statements << "DELETE FROM long_unique WHERE id = 3";
        if (state == RandomTableState::Usable) {
            tables.push_back(Table("plain_first",
                                   {"n INT NOT NULL", "m INT NOT NULL", "KEY k (n)", "KEY `PRIMARY_n` (m) COMMENT 'PRIMARY'"},
                                   "", {"INSERT INTO plain_first VALUES (1,1),(1,1),(2,1),(2,2)"}, state));
            tables.push_back(Table("unique_first",
                                   {"n INT NOT NULL", "m INT", "UNIQUE KEY u (n)", "KEY `not PRIMARY` (m)"}, "",
                                   {"INSERT INTO unique_first VALUES (1,1),(2,1),(3,NULL)"}, state));
            QStringList wide;
            for (int i = 1; i <= 260; ++i)
                wide << QString("c%1 TINYINT NOT NULL").arg(i);
            wide << "PRIMARY KEY (c258, c3)";
            tables.push_back(Table("wide_key", wide, "",
                                   {"INSERT INTO wide_key (c258, c3) VALUES (1,1),(1,2),(2,1)"}, state));
            QStringList many{"id INT NOT NULL", "a INT", "b CHAR(3)", "c DATE", "PRIMARY KEY (id)"};
            for (int i = 1; i <= 40; ++i)
                many << QString("KEY k%1 (a, b, c)").arg(i);
            tables.push_back(Table("many_keys", many, "",
                                   {"INSERT INTO many_keys VALUES (1,1,'a','2000-01-01'),(2,NULL,NULL,NULL)"}, state));
        }
        ASSERT_NO_FATAL_FAILURE(CheckTables(server, tables, 0, frmDir.path(), copies.path(), out.path()));
    }
}

namespace {

// TIME, DATETIME and TIMESTAMP of every number of fraction digits, and rows at their edges
// (the same text in every column of a type; the server cuts the digits a column has no room
// for): limits, negative times under a second and under an hour, times past a day, zero
// dates and parts, fractions of zeros, NULLs.
CRandomTable TemporalTable(const char *name, RandomTableState state)
{
    QStringList columns{"id INT"};
    QStringList times, dateTimes, timestamps;
    for (int digits = 0; digits <= 6; ++digits) {
        columns << QString("t%1 TIME(%1)").arg(digits) << QString("d%1 DATETIME(%1)").arg(digits)
                << QString("s%1 TIMESTAMP(%1) NULL DEFAULT NULL").arg(digits);
    }
    const QList<std::array<const char *, 3>> edges{
        {"-838:59:59", "0000-00-00 00:00:00", "1970-01-01 00:00:01"},
        {"838:59:59.999999", "9999-12-31 23:59:59.999999", "2038-01-19 03:14:07.999999"},
        {"-00:00:00.5", "1000-01-01 00:00:00", "0000-00-00 00:00:00"},
        {"-00:00:01.000001", "0000-00-00 12:34:56.5", "2001-09-09 01:46:40.5"},
        {nullptr, nullptr, nullptr},
        {"24:00:00.000000", "2000-00-00 00:00:00.000001", "2000-01-01 00:00:00.000000"},
        {"-1:00:00.123456", "2020-02-29 23:59:59.9", "1999-12-31 23:59:59.99"},
        {"-838:59:58.999999", "1000-01-01 00:00:00.000001", "1970-01-01 00:00:01.000001"},
    };
    QStringList rows;
    int id = 0;
    for (const auto &edge : edges) {
        QStringList values{QString::number(++id)};
        for (int digits = 0; digits <= 6; ++digits) {
            for (const char *value : edge)
                values << (value ? QString("'%1'").arg(value) : QString("NULL"));
        }
        rows << "(" + values.join(',') + ")";
    }
    CRandomTable table;
    table.name = QString::fromLatin1(name);
    table.columns = columns;
    table.statements << "INSERT INTO " + table.name + " VALUES " + rows.join(',');
    if (state == RandomTableState::DeletedRows)
        table.statements << "DELETE FROM " + table.name + " WHERE id IN (2, 5)";
    table.fallbackRow = table.statements.value(0);
    table.state = state;
    table.temporal56 = true;
    return table;
}

} // namespace

// TIME, DATETIME and TIMESTAMP columns in MySQL 5.6's format, as MariaDB writes them by
// default and MySQL 5.6 and later always do, in both row formats, beside columns of
// MariaDB's own format in the same table.
TEST_F(RandomTablesFound, TemporalFormatsAreTheServers)
{
    REQUIRE_SERVER();
    // The seeds try every state; these are the ones whose widths come from the .frm alone or
    // whose walk passes deleted rows.
    for (const RandomTableState state :
         {RandomTableState::DeletedRows, RandomTableState::MyiMissing, RandomTableState::CompressedMyiMissing}) {
        SCOPED_TRACE(StateName(state));
        // Columns of MariaDB's own format beside MySQL 5.6's, where both take the same bytes.
        std::vector<CRandomTable> tables;
        tables.push_back(TemporalTable("temporal_f", state));
        tables.back().options = "ROW_FORMAT=FIXED";
        tables.back().oldTemporalColumns = QStringList{"t0", "s0", "t1", "d1", "t3", "s3", "d4", "s5", "t6", "d6"};
        tables.push_back(TemporalTable("temporal_d", state));
        tables.back().options = "ROW_FORMAT=DYNAMIC";
        tables.back().oldTemporalColumns = QStringList{"t0", "d2", "t4", "d6"};
        ASSERT_NO_FATAL_FAILURE(CheckTables(server, tables, 0, frmDir.path(), copies.path(), out.path()));
    }
}
