// A table's definition held against the rest of its folder before its rows are saved: the
// .frm's own names text, the .MYI's column records and the text values of the first rows.
// Damaged copies of a server-written table's .frm (a flipped name separator, a flipped
// collation byte, an unknown type code, a wrong CHAR length) must never be saved under
// "Saved" with an empty log, and sound tables must raise nothing.
#include "saving/definition_findings.h"
#include "support/file_bytes.h"
#include "support/pane_harness.h"
#include "support/save_runner.h"
#include "support/saved_scripts_load.h"
#include "support/server_databases_fixture.h"
#include "support/source_tables.h"
#include "support/test_env.h"
#include "tablefiles/definition/frm_sections.h"
#include "tablefiles/definition/table_definition.h"
#include "tablefiles/preview/preview_row_model.h"
#include "tablefiles/values/charset_well_formed.h"
#include "ui/main_pane_dlg.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <functional>
#include <string_view>
#include <vector>

namespace {

const char *const kSrc = "dc_src";
const char *const kDst = "dc_dst";
const char *const kSound = "dc_sound";
const char *const kSrcDeleted = "dc_src_deleted";

const QString kSaved = QStringLiteral("Table Script Saved");
const QString kPartly = QStringLiteral("Table Partly Saved, Rows Lost");

class DefinitionCheck : public CServerDatabasesTest
{
protected:
    DefinitionCheck()
        : CServerDatabasesTest({kSrc, kDst, kSound, kSrcDeleted})
    {
    }
};

// The lines a save's check gives a table whose files lie in folder (its .frm, .MYI, .MYD).
QStringList FindingsOf(const QString &folder, const QString &table)
{
    CTableDefinition definition;
    if (definition.LoadTableDefinition(folder + "/" + table + ".MYI") != 0)
        return {QStringLiteral("the definition did not load")};
    return CheckTableDefinition(folder + "/" + table + ".MYI", table, definition);
}

// Copies a table's three files from one folder to another.
bool CopyTable(const QString &from, const QString &to, const QString &table)
{
    for (const char *ext : {".frm", ".MYI", ".MYD"}) {
        const QString source = from + "/" + table + ext;
        if (!QFile::exists(source))
            continue;
        if (!QFile::copy(source, to + "/" + table + ext))
            return false;
    }
    return true;
}

// Data lines written for a table (one per saved row).
int SavedLines(const QString &folder, const QString &table)
{
    return int(ReadFileBytes(folder + "/" + table + "_Insert.isql(0)").count("\r\n"));
}

} // namespace

// Text of each checked character set, and bytes that no server stores in it (a value of
// another character set read under a flipped collation number).
TEST(CharsetWellFormed, TellsTextFromOtherBytes)
{
    using namespace std::string_view_literals;
    struct Case
    {
        int collation;
        std::string_view bytes;
        bool wellFormed;
    };
    const Case cases[] = {
        {45, "pr\xC3\xA9nom \xF0\x9F\x98\x80"sv, true}, // utf8mb4
        {45, "pr\xE9nom"sv, false},                         // latin1 bytes
        {45, "\xC0\xAF"sv, false},                         // overlong
        {45, "\xF4\x90\x80\x80"sv, false},                 // past U+10FFFF
        {45, "\xE2\x82"sv, false},                         // cut
        {33, "\xF0\x9F\x98\x80"sv, false},                 // utf8mb3 keeps to three bytes
        {33, "\xE2\x82\xAC"sv, true},
        {35, "\x00\x41\xD8\x00"sv, true},                 // ucs2 takes any pair
        {35, "\x00\x41\x42"sv, false},
        {54, "\xD8\x34\xDD\x1E"sv, true},                 // utf16: a surrogate pair
        {54, "\xDD\x1E\x00\x41"sv, false},
        {56, "\x41\x00\x34\xD8\x1E\xDD"sv, true},        // utf16le
        {60, "\x00\x01\xF6\x00\x00\x00\x00\x41"sv, true}, // utf32
        {60, "cinq"sv, false},
        {60, "abc"sv, false},
        {8, "\xFF\x00\x80"sv, true}, // latin1 is not checked
        {63, "\xFF"sv, true},          // nor binary
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.collation);
        EXPECT_EQ(IsWellFormedIn(c.bytes, c.collation), c.wellFormed);
    }
    EXPECT_TRUE(CharsetIsCheckable(160));
    EXPECT_FALSE(CharsetIsCheckable(8));
}

// Sound tables raise nothing: every MyISAM table of the real fixtures (MySQL 5.1, 5.5,
// MariaDB) is held against its own files.
TEST(DefinitionCheckGuard, RealFixturesRaiseNothing)
{
    REQUIRE_FIXTURES();
    int checked = 0;
    QDirIterator it(FixturesDir(), {QStringLiteral("*.frm")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo frm(it.next());
        if (!ReadFileBytes(frm.filePath()).startsWith("\xFE\x01"))
            continue; // a view's .frm
        SCOPED_TRACE(frm.filePath().toStdString());
        EXPECT_EQ(FindingsOf(frm.path(), frm.completeBaseName()).join('\n').toStdString(), "");
        ++checked;
    }
    EXPECT_GE(checked, 15);
}

// Tables the server writes, of every kind of column, row format and option, with their own
// .frm and with the classic .frm the older servers write, raise nothing.
TEST_F(DefinitionCheck, ServerWrittenTablesRaiseNothing)
{
    const std::vector<CSourceTableSpec> specs = {
        {"numbers",
         {"a TINYINT", "b SMALLINT UNSIGNED NOT NULL", "c MEDIUMINT", "d INT ZEROFILL", "e BIGINT", "f FLOAT(7,3)",
          "g DOUBLE", "h DECIMAL(20,6)", "i DECIMAL(5,0) UNSIGNED", "j BIT(1)", "k BIT(12)", "l BIT(64)",
          "PRIMARY KEY (b)"},
         "",
         {"INSERT INTO numbers VALUES (1,1,1,1,1,1.5,2.5,3.25,4,1,5,6),(NULL,2,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,"
          "NULL,NULL)"}},
        {"times",
         {"a DATE", "b TIME(3)", "c DATETIME(6)", "d TIMESTAMP NULL", "e YEAR", "f TIME", "g DATETIME"},
         "",
         {"INSERT INTO times VALUES ('2024-01-02','10:11:12.345','2024-01-02 03:04:05.123456','2024-01-02 03:04:05',"
          "2024,'-838:59:59','1000-01-01 00:00:00')"}},
        {"texts",
         {"id INT NOT NULL AUTO_INCREMENT", "a CHAR(10)", "b VARCHAR(300) CHARACTER SET utf8mb4",
          "c VARCHAR(20) CHARACTER SET utf8mb3", "d TEXT CHARACTER SET utf8mb4", "e TINYTEXT CHARACTER SET ucs2",
          "f MEDIUMTEXT CHARACTER SET utf16", "g LONGTEXT CHARACTER SET utf32", "h CHAR(5) CHARACTER SET utf32",
          "i VARCHAR(7) CHARACTER SET utf16le", "j BLOB", "k VARBINARY(40)", "l BINARY(3)",
          "m ENUM('x','y','z') CHARACTER SET utf8mb4", "n SET('p','q') NOT NULL", "o CHAR(4) CHARACTER SET ucs2",
          "p CHAR(3) CHARACTER SET utf16", "q VARCHAR(5) CHARACTER SET ucs2", "PRIMARY KEY (id)", "KEY (c)", "KEY (o)",
          "UNIQUE KEY (b(20))"},
         "DEFAULT CHARSET=latin1",
         {"INSERT INTO texts (a,b,c,d,e,f,g,h,i,j,k,l,m,n,o,p,q) VALUES ('ab','prénom 名前 😀','ça','😀 x','é','𝄞 y',"
          "'名前','ab','zé',x'00FF','bin',x'0102','y','p,q','é a','𝄞','名 '),(NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,"
          "NULL,NULL,NULL,NULL,NULL,'',NULL,NULL,NULL),('a   ','','','','','','','','','','','','x','q','','  ','')"}},
        {"fixed",
         {"id INT NOT NULL", "a CHAR(20) CHARACTER SET utf8mb4", "b VARCHAR(10)", "c DECIMAL(8,2)", "d BIT(3)",
          "PRIMARY KEY (id)"},
         "ROW_FORMAT=FIXED CHECKSUM=1",
         {"INSERT INTO fixed VALUES (1,'ü',NULL,1.5,5),(2,NULL,'b',NULL,NULL)"}},
        {"packed_nonull",
         {"a INT NOT NULL", "b VARCHAR(10) NOT NULL", "c CHAR(4) NOT NULL"},
         "DEFAULT CHARSET=utf8mb3 CHECKSUM=1",
         {"INSERT INTO packed_nonull VALUES (1,'ü','abcd'),(2,'','')"}},
    };
    ScopedTempDir classic;
    ASSERT_TRUE(MakeSourceTables(server, kSound, specs, classic.path()));
    const QString data = server.dataDir + "/" + kSound;
    // Generated columns and a unique key on a TEXT (its hidden hash), which only the
    // server's own .frm can hold.
    QString error;
    ASSERT_TRUE(server.Exec("CREATE TABLE generated (a INT, b INT AS (a * 2) VIRTUAL, "
                            "c VARCHAR(10) CHARACTER SET utf8mb4, d VARCHAR(12) AS (CONCAT(c,'!')) PERSISTENT, "
                            "e TEXT, UNIQUE KEY (e)) ENGINE=MyISAM DEFAULT CHARSET=utf8mb4;"
                            "INSERT INTO generated (a,c,e) VALUES (1,'ä','long unique'),(NULL,NULL,NULL);"
                            "FLUSH TABLES generated;",
                            kSound, &error))
        << error.toStdString();
    EXPECT_EQ(FindingsOf(data, "generated").join('\n').toStdString(), "");
    for (const CSourceTableSpec &spec : specs) {
        SCOPED_TRACE(spec.name);
        EXPECT_EQ(FindingsOf(data, spec.name).join('\n').toStdString(), "");
        // The classic .frm beside copies of the same data and index.
        ScopedTempDir folder;
        ASSERT_TRUE(QFile::copy(classic.path() + "/" + spec.name + ".frm", folder.path() + "/" + spec.name + ".frm"));
        for (const char *ext : {".MYI", ".MYD"})
            ASSERT_TRUE(QFile::copy(data + "/" + spec.name + ext, folder.path() + "/" + spec.name + ext));
        EXPECT_EQ(FindingsOf(folder.path(), spec.name).join('\n').toStdString(), "") << "classic .frm";
    }
}

// A damaged .frm of a server-written table, with and without its .MYI: the rows saved, the
// log's lines and the summary.
TEST_F(DefinitionCheck, DamagedFrmIsLoggedAndNotSaved)
{
    QString error;
    // The same table twice: as written, and with its third row deleted (its index then
    // records a deleted row).
    for (const char *db : {kSrc, kSrcDeleted}) {
        ASSERT_TRUE(RecreateDatabase(server, db));
        ASSERT_TRUE(server.Exec(
            QStringLiteral("CREATE TABLE t (id INT NOT NULL, name VARCHAR(30), city VARCHAR(20), tag CHAR(8), "
                           "note TEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_general_ci, PRIMARY KEY (id), KEY (city)) "
                           "ENGINE=MyISAM DEFAULT CHARSET=latin1;"
                           "INSERT INTO t VALUES (1,'Anna','Oslo','a','première note'),(2,'Bo',NULL,'bb','x'),"
                           "(3,'Cy','Rome',NULL,NULL),(4,NULL,'Pisa','dddd','😀 four'),(5,'Ed','Bern','eeeeeeee','cinq');") +
                (db == kSrcDeleted ? QStringLiteral("DELETE FROM t WHERE id = 3;") : QString()) +
                QStringLiteral("FLUSH TABLES t;"),
            db, &error))
            << error.toStdString();
    }
    const QString source = server.dataDir + "/" + kSrc;
    const QByteArray frm = ReadFileBytes(source + "/t.frm");
    const FrmSections sections = LocateFrmSections(reinterpret_cast<const unsigned char *>(frm.constData()), frm.size());
    ASSERT_TRUE(sections.packed) << "the server's .frm is not of the packed kind";
    ASSERT_EQ(sections.fieldCount, 5);
    const auto record = [&](int column, int byte) { return int(sections.fieldRecords + 17 * column + byte); };
    const int cityOpens = int(frm.indexOf("\xFF" "city\xFF", sections.namesText));
    ASSERT_GT(cityOpens, 0);
    ASSERT_EQ(uint8_t(frm[record(4, 13)]), 252) << "note is not a TEXT";
    ASSERT_EQ(uint8_t(frm[record(4, 14)]), 45) << "note is not utf8mb4_general_ci";
    ASSERT_EQ(uint8_t(frm[record(3, 3)]), 8) << "tag is not 8 bytes long";
    ASSERT_EQ(uint8_t(frm[record(2, 14)]), 8) << "city is not latin1_swedish_ci";
    const QString want = server.Query("SELECT id, name, city, tag, HEX(note) FROM t ORDER BY id", kSrc, &error).join('\n');

    struct Case
    {
        const char *what;
        std::function<void(QByteArray &)> damage;
        bool withIndex;
        QString outcome;
        int rows;             // data lines saved
        QStringList logged;  // texts the log must hold
        bool loadsAsTheSource; // the saved rows load back equal to the source's
        bool deletedRow = false; // the table with a deleted row
    };
    const std::vector<Case> cases = {
        // name's closing separator flipped into 0xFE, a byte no UTF-8 name holds: the names
        // are read with it as the separator.
        {"flipped name separator",
         [&](QByteArray &b) { b[cityOpens] = char(0xFE); },
         true, kPartly, 5,
         {QStringLiteral("t : the .frm's names text has a damaged separator (the byte fe at offset %1); the names "
                         "are read with it as the separator: id, name, city, tag, note")
              .arg(cityOpens)},
         true},
        {"flipped name separator, no index",
         [&](QByteArray &b) { b[cityOpens] = char(0xFE); },
         false, kPartly, 5,
         {"t : the .frm's names text has a damaged separator (the byte fe at offset "},
         true},
        // Flipped into 0x7F, a character a name may hold: which two names ran together cannot
        // be told, so no column keeps a name from the text.
        {"flipped name separator into a character",
         [&](QByteArray &b) { b[cityOpens] = char(0x7F); },
         true, kPartly, 5,
         {"t : the .frm's names text holds 4 names for its 5 fields: a separator is damaged where the text cannot "
          "tell (names in the text: id, name\x7F" "city, tag, note); the columns are named Temp_Field0, Temp_Field1, Temp_Field2, Temp_Field3, "
          "Temp_Field4"},
         false},
        // The separator that opens the text.
        {"flipped opening separator",
         [&](QByteArray &b) { b[int(sections.namesText)] = char(0xFE); },
         true, kPartly, 5,
         {"t : the .frm's names text has a damaged separator (the byte fe at offset "},
         true},
        // utf8mb4_general_ci (45) with one bit flipped is utf32_bin (61).
        {"flipped collation byte",
         [&](QByteArray &b) { b[record(4, 14)] = char(61); },
         true, kPartly, 5,
         {"t : column note (column 5): 4 of 4 values read are not text of its character set utf32 (collation 61)"},
         false},
        {"flipped collation byte, no index",
         [&](QByteArray &b) { b[record(4, 14)] = char(61); },
         false, kPartly, 5,
         {"are not text of its character set utf32 (collation 61)"},
         false},
        // latin1_swedish_ci (8) with one bit flipped is latin2_general_ci (9): every value is
        // text of both, but the index's key on the column keeps its collation.
        {"flipped collation byte of a keyed column",
         [&](QByteArray &b) { b[record(2, 14)] = char(9); },
         true, kPartly, 5,
         {"t : column city (column 3): the .frm gives collation 9, the index's key on it collation 8 (its low byte)"},
         false},
        // TEXT (252) with one bit flipped is 244, a code no server uses: the index's record
        // says a BLOB with a 2-byte length, which is what TEXT is.
        {"unknown type code",
         [&](QByteArray &b) { b[record(4, 13)] = char(244); },
         true, kPartly, 5,
         {"t : column note (column 5): the .frm gives type code 244 of length ",
          "a type this program does not know; the index's column record keeps a BLOB with a 2-byte length; it is read as the BLOB kind of a "
          "2-byte length (type code 252), as the index keeps it"},
         true},
        {"unknown type code, no index",
         [&](QByteArray &b) { b[record(4, 13)] = char(244); },
         // Without the index nothing tells how long the column's bytes are: the rows do not
         // read, and the table is not saved.
         false, QStringLiteral("Table not Saved"), 0,
         {"t : column note has the unknown type code 244; its stored bytes are saved in a LONGBLOB column"},
         false},
        // CHAR(8) with one bit flipped in its length reads as 12 bytes; the index keeps 8.
        {"wrong CHAR length",
         [&](QByteArray &b) { b[record(3, 3)] = char(12); },
         true, kPartly, 5,
         {"t : column tag (column 4): the .frm gives type code 254 of length 12, 12 bytes in a row; the index's "
          "column record keeps 8 bytes; it is read as a CHAR of 8 bytes, as the index keeps it"},
         true},
        // Without the index the .frm's own row layout still tells: the column's place in the
        // row leaves it 8 bytes.
        {"wrong CHAR length, no index",
         [&](QByteArray &b) { b[record(3, 3)] = char(12); },
         // The row whose tag fills its 8 bytes does not read under 12.
         false, kPartly, 4,
         {"t : column tag (column 4): its type code 254 and length 12 take 12 bytes in a row, the .frm's row "
          "layout gives it 8"},
         false},
        // A deleted row leaves the index's column records as they were: the length is mended.
        {"wrong CHAR length, a deleted row",
         [&](QByteArray &b) { b[record(3, 3)] = char(12); },
         true, kPartly, 4,
         {"it is read as a CHAR of 8 bytes, as the index keeps it"},
         false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ScopedTempDir copy, out;
        ASSERT_TRUE(CopyTable(c.deletedRow ? server.dataDir + "/" + kSrcDeleted : source, copy.path(), "t"));
        QByteArray damaged = frm;
        c.damage(damaged);
        ASSERT_TRUE(WriteFileBytes(copy.path() + "/t.frm", damaged));
        if (!c.withIndex) {
            ASSERT_TRUE(QFile::remove(copy.path() + "/t.MYI"));
        }
        CTableDefinition definition;
        ASSERT_EQ(definition.LoadTableDefinition(copy.path() + "/t.MYI"), 0);
        QString log;
        {
            CSaveRun run(1, out.path());
            EXPECT_EQ(run.SaveTable(copy.path() + "/t.MYI", definition), QStringList{c.outcome});
            run.Finish();
            log = ReadErrorLog(out.path() + "/ErrorLog.txt");
        }
        for (const QString &line : c.logged)
            EXPECT_TRUE(log.contains(line)) << "log:\n" << log.toStdString() << "\nwants: " << line.toStdString();
        EXPECT_EQ(SavedLines(out.path(), "t"), c.rows);
        if (c.loadsAsTheSource || c.deletedRow) {
            // The preview shows the columns the save wrote: the same names, and the mended
            // columns' values (a header with a deleted row reads them by the definition).
            CPaneHarness h;
            CMainPaneDlg &p = h.pane();
            h.Recover(copy.path());
            h.ClickLabel(h.Item("t"));
            const CPreviewRowModel &model = *p.m_listTable.previewModel();
            EXPECT_EQ(model.columnNames().join(',').toStdString(), "id,name,city,tag,note");
            EXPECT_EQ(model.rowCount(), c.rows);
            EXPECT_EQ(model.CellText(0, 2).toStdString(), "Oslo");
            EXPECT_EQ(model.CellText(0, 3).toStdString(), "a");
            EXPECT_EQ(model.CellText(1, 3).toStdString(), "bb");
            EXPECT_EQ(model.CellText(c.rows - 1, 3).toStdString(), "eeeeeeee"); // the CHAR's whole width
            p.OnBack();
        }
        if (c.loadsAsTheSource) {
            ASSERT_NO_FATAL_FAILURE(LoadSavedScripts(server, out.path(), kDst, {"t"}));
            EXPECT_EQ(server.Query("SELECT id, name, city, tag, HEX(note) FROM t ORDER BY id", kDst, &error)
                          .join('\n')
                          .toStdString(),
                      want.toStdString())
                << error.toStdString();
        }
    }

    // The undamaged copy, as the control: saved, with an empty log.
    ScopedTempDir copy, out;
    ASSERT_TRUE(CopyTable(source, copy.path(), "t"));
    CTableDefinition definition;
    ASSERT_EQ(definition.LoadTableDefinition(copy.path() + "/t.MYI"), 0);
    CSaveRun run(1, out.path());
    EXPECT_EQ(run.SaveTable(copy.path() + "/t.MYI", definition), QStringList{kSaved});
    run.Finish();
    EXPECT_EQ(ReadErrorLog(out.path() + "/ErrorLog.txt").toStdString(), "");
}
