// The space padding of CHAR values: saved data lines leave it out for character columns
// (the server pads again on loading), and keep every byte of BINARY columns and of
// collations whose space is wider than one byte. Checked on tables the real server wrote,
// saved as scripts and loaded back by the real client.
#include "platform/message_box.h"
#include "support/file_bytes.h"
#include "support/frm_builder.h"
#include "support/row_capture.h"
#include "support/qstring_printer.h"
#include "support/save_runner.h"
#include "support/server_databases_fixture.h"
#include "support/test_env.h"
#include "tablefiles/definition/frm_field_record.h"
#include "tablefiles/definition/frm_sections.h"
#include "tablefiles/definition/table_definition.h"
#include "tablefiles/preview/record_retrieval.h"
#include "tablefiles/run_state.h"
#include "tablefiles/values/char_padding.h"

#include <QFile>
#include <iterator>

namespace {

const char *const kSrc = "perf2_pad_src";
const char *const kDst = "perf2_pad_dst";

} // namespace

TEST(CharPadding, WhichCollationsPadWithSpaceBytes)
{
    struct Case
    {
        uint16_t charset;
        bool spaceBytes;
    };
    const Case cases[] = {
        {8, true},     // latin1_swedish_ci
        {47, true},    // latin1_bin
        {33, true},    // utf8_general_ci
        {83, true},    // utf8_bin
        {45, true},    // utf8mb4_general_ci
        {63, false},   // binary
        {35, false},   // ucs2_general_ci
        {90, false},   // ucs2_bin
        {54, false},   // utf16_general_ci
        {56, false},   // utf16le_general_ci
        {60, false},   // utf32_general_ci
        {101, false},  // utf16_unicode_ci
        {128, false},  // ucs2_unicode_ci
        {160, false},  // utf32_unicode_ci
        {183, false},  // utf32 (last UCA)
        {0, false},    // not said by the file
        {2111, true},  // utf8mb3_uca1400_spanish_nopad_as_cs
        {2304, true},  // utf8mb4_uca1400_ai_ci
        {2560, false}, // ucs2_uca1400_ai_ci
        {3072, false}, // utf32_uca1400_ai_ci
        {255, true},   // MySQL 8's utf8mb4_0900_ai_ci
        {100, false},  // numbers no server gave keep every byte
        {2216, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CharPaddingIsSpaceBytes(c.charset), c.spaceBytes) << c.charset;
}

TEST(CharPadding, TrailingSpacesGoWholeWordsAndSingleBytes)
{
    EXPECT_EQ(WithoutTrailingSpaces(""), "");
    EXPECT_EQ(WithoutTrailingSpaces("        "), "");
    EXPECT_EQ(WithoutTrailingSpaces("                   "), "");
    EXPECT_EQ(WithoutTrailingSpaces("a"), "a");
    EXPECT_EQ(WithoutTrailingSpaces(" a b  "), " a b");
    EXPECT_EQ(WithoutTrailingSpaces("abcdefgh         "), "abcdefgh");
    EXPECT_EQ(WithoutTrailingSpaces("abcdefghijklmnopq"), "abcdefghijklmnopq");
    EXPECT_EQ(WithoutTrailingSpaces(std::string_view("a\0  ", 4)), std::string_view("a\0", 2));
    // Every length against every place of the last byte that is not a space.
    for (size_t length = 0; length <= 70; ++length) {
        EXPECT_EQ(WithoutTrailingSpaces(std::string(length, ' ')), "") << length;
        for (size_t last = 0; last < length; ++last) {
            std::string value(length, ' ');
            value[last] = 'x';
            EXPECT_EQ(WithoutTrailingSpaces(value).size(), last + 1) << length << " " << last;
        }
    }
}

class CharPaddingSave : public CServerDatabasesTest
{
protected:
    CharPaddingSave()
        : CServerDatabasesTest({kSrc, kDst})
    {
    }
};

TEST_F(CharPaddingSave, PaddingOfCharactersGoesBinaryBytesStay)
{
    REQUIRE_SERVER();
    ScopedTempDir frmDir, out;
    QString error;
    ASSERT_TRUE(RecreateDatabase(server, kSrc));
    ASSERT_TRUE(BuildClassicFrmFromColumns(server, kSrc, "pad",
                                           {"id INT NOT NULL", "c CHAR(6)", "cu CHAR(4) CHARACTER SET utf8",
                                            "b BINARY(4)", "PRIMARY KEY (id)"},
                                           frmDir.path() + "/pad.frm", &error, "ROW_FORMAT=FIXED"))
        << error.toStdString();
    // Trailing spaces the user stored: gone from CHAR on the server's own reading too, but
    // data in BINARY; values of spaces only; leading spaces; full-width values.
    ASSERT_TRUE(server.Exec("INSERT INTO pad VALUES (1, 'ab  ', 'x  ', 'ab  '), (2, '      ', '    ', '    '), "
                            "(3, ' a', ' b', ' c'), (4, NULL, NULL, NULL), (5, 'abcdef', 'd f', "
                            "'wxyz'); FLUSH TABLES;",
                            kSrc, &error))
        << error.toStdString();

    CTableDefinition definition;
    ASSERT_EQ(definition.LoadTableDefinition(frmDir.path() + "/pad.MYI"), 0);
    ASSERT_EQ(definition.m_columns.size(), 4u);
    const std::vector<COLUMNINFO> columns(definition.m_columns.begin(), definition.m_columns.end());
    EXPECT_TRUE(CharPaddingIsSpaceBytes(columns[1].nCharset)) << columns[1].nCharset;
    EXPECT_TRUE(CharPaddingIsSpaceBytes(columns[2].nCharset)) << columns[2].nCharset;
    EXPECT_EQ(columns[3].nCharset, 63);
    {
        CSaveRun run(1, out.path());
        EXPECT_EQ(run.SaveTable(server.dataDir + "/" + kSrc + "/pad.MYI", definition),
                  QStringList{"Table Script Saved"});
        run.Finish();
    }
    QFile data(out.path() + "/pad_Insert.isql(0)");
    ASSERT_TRUE(data.open(QIODevice::ReadOnly));
    const QByteArray lines = data.readAll();
    // CHAR columns without their padding; BINARY keeps its bytes, spaces included (a
    // zero byte is written as its escape).
    EXPECT_TRUE(lines.contains("1,ab,x,ab  \r\n")) << lines.toStdString();
    EXPECT_TRUE(lines.contains("2,,,    \r\n")) << lines.toStdString();
    EXPECT_TRUE(lines.contains("3, a, b, c\\0\\0\r\n")) << lines.toStdString();
    EXPECT_TRUE(lines.contains("4,\\N,\\N,\\N\r\n")) << lines.toStdString();
    EXPECT_TRUE(lines.contains("5,abcdef,d f,wxyz\r\n")) << lines.toStdString();

    // Loaded by the saved load script into a table of the original's own column types,
    // every value reads as the original's, byte for byte.
    ASSERT_TRUE(server.Exec(QString("DROP DATABASE IF EXISTS %1; CREATE DATABASE %1; CREATE TABLE %1.pad LIKE %2.pad;")
                                .arg(kDst, kSrc),
                            QString(), &error))
        << error.toStdString();
    ASSERT_TRUE(server.Exec("source " + out.path() + "/Load.sql", kDst, &error)) << error.toStdString();
    const QString select = "SELECT id, HEX(c), HEX(cu), HEX(b) FROM pad ORDER BY id";
    const QStringList src = server.Query(select, kSrc, &error);
    EXPECT_EQ(src.size(), 5);
    EXPECT_EQ(server.Query(select, kDst, &error), src);
    // The BINARY value with its trailing spaces is there as stored.
    EXPECT_EQ(server.Query("SELECT HEX(b) FROM pad WHERE id = 1", kDst), QStringList{"61622020"});
}

TEST_F(CharPaddingSave, BinaryValuesOfPackedRowsKeepTheirTrailingSpaces)
{
    REQUIRE_SERVER();
    ScopedTempDir frmDir, out;
    QString error;
    ASSERT_TRUE(RecreateDatabase(server, kSrc));
    // A VARCHAR makes the rows dynamic: CHAR and BINARY values are then stored without
    // their trailing spaces, which reading puts back.
    ASSERT_TRUE(BuildClassicFrmFromColumns(server, kSrc, "dyn",
                                           {"id INT NOT NULL", "v VARCHAR(10)", "c CHAR(6)", "b BINARY(6)",
                                            "PRIMARY KEY (id)"},
                                           frmDir.path() + "/dyn.frm", &error))
        << error.toStdString();
    ASSERT_TRUE(server.Exec("INSERT INTO dyn VALUES (1, 'v', 'ab  ', 'ab  '), (2, '', '      ', '      '), "
                            "(3, 'w', ' a', CONCAT(' a', X'0000')), (4, NULL, NULL, NULL), (5, 'x', 'abcdef', "
                            "'uvwxyz'); FLUSH TABLES;",
                            kSrc, &error))
        << error.toStdString();
    CTableDefinition definition;
    ASSERT_EQ(definition.LoadTableDefinition(frmDir.path() + "/dyn.MYI"), 0);
    {
        CSaveRun run(1, out.path());
        EXPECT_EQ(run.SaveTable(server.dataDir + "/" + kSrc + "/dyn.MYI", definition),
                  QStringList{"Table Script Saved"});
        run.Finish();
    }
    ASSERT_TRUE(server.Exec(QString("DROP DATABASE IF EXISTS %1; CREATE DATABASE %1; CREATE TABLE %1.dyn LIKE %2.dyn;")
                                .arg(kDst, kSrc),
                            QString(), &error))
        << error.toStdString();
    ASSERT_TRUE(server.Exec("source " + out.path() + "/Load.sql", kDst, &error)) << error.toStdString();
    const QString select = "SELECT id, HEX(v), HEX(c), HEX(b) FROM dyn ORDER BY id";
    const QStringList src = server.Query(select, kSrc, &error);
    EXPECT_EQ(src.size(), 5);
    EXPECT_EQ(server.Query(select, kDst, &error), src);
}

// Both .frm readers take the collation number from the field records.
TEST_F(CharPaddingSave, BothDefinitionReadersTakeTheCollation)
{
    REQUIRE_SERVER();
    ScopedTempDir frmDir;
    QString error;
    ASSERT_TRUE(RecreateDatabase(server, kSrc));
    const QString path = frmDir.path() + "/cs.frm";
    ASSERT_TRUE(BuildClassicFrmFromColumns(server, kSrc, "cs",
                                           {"id INT NOT NULL", "c CHAR(4) CHARACTER SET latin1 COLLATE latin1_bin",
                                            "b BINARY(4)", "u CHAR(2) CHARACTER SET utf8 COLLATE utf8_general_ci"},
                                           path, &error))
        << error.toStdString();
    // The string columns' collations (the INT column's number is the server's choice for
    // numbers and does not count).
    const std::vector<int> expected = {47, 63, 33};
    auto charsets = [](const CTableDefinition &holder) {
        std::vector<int> v;
        for (const COLUMNINFO &c : holder.m_columns)
            v.push_back(c.nCharset);
        return v.size() == 4 ? std::vector<int>(v.begin() + 1, v.end()) : std::vector<int>();
    };
    {
        CTableDefinition holder;
        ASSERT_EQ(holder.LoadTableDefinition(path), 0);
        EXPECT_EQ(charsets(holder), expected);
    }
    // A field record of type 0 hands the file to the tolerant reader.
    QByteArray bytes = ReadFileBytes(path);
    ClassicFrmLayout layout;
    ASSERT_TRUE(DescribeClassicFrm(bytes, &layout));
    bytes[layout.fieldRecords + 13] = 0;
    ASSERT_TRUE(WriteFileBytes(path, bytes));
    CScriptedMessageBoxes boxes;
    CTableDefinition holder;
    ASSERT_EQ(holder.LoadTableDefinition(path), 0);
    EXPECT_EQ(charsets(holder), expected);
}

// A .frm field record that names no collation (0; old files hold such records): the server
// takes the column for a binary string and reads its trailing spaces back as data. Each
// decoder gives every CHAR value as the server reads it from the same files: rows of fixed
// length, packed rows, and rows walked by the definition when the index header is unusable.
TEST_F(CharPaddingSave, AColumnWithoutACollationKeepsItsSpacesAsTheServerReadsThem)
{
    REQUIRE_SERVER();
    QString error;
    ASSERT_TRUE(RecreateDatabase(server, kSrc));
    ASSERT_TRUE(server.Exec("CREATE TABLE fx (id INT NOT NULL, c CHAR(6)) ENGINE=MyISAM ROW_FORMAT=FIXED CHARSET latin1;"
                            "CREATE TABLE dy (id INT NOT NULL, c CHAR(6), v VARCHAR(8)) ENGINE=MyISAM CHARSET latin1;"
                            "INSERT INTO fx VALUES (1, 'ab  '), (2, '      '), (3, 'abcdef'), (4, NULL), (5, ' a');"
                            "INSERT INTO dy SELECT id, c, 'v ' FROM fx; FLUSH TABLES;",
                            kSrc, &error))
        << error.toStdString();
    const QString folder = server.dataDir + "/" + kSrc;
    for (const char *table : {"fx", "dy"}) {
        const QString path = folder + "/" + table + ".frm";
        QByteArray frm = ReadFileBytes(path);
        const FrmSections sections =
            LocateFrmSections(reinterpret_cast<const unsigned char *>(frm.constData()), frm.size());
        ASSERT_TRUE(sections.packed) << table;
        // Column c's record: the collation's high byte is record byte 11, its low byte 14.
        const qsizetype record = sections.fieldRecords + frm::kFieldRecordSize;
        frm[record + 11] = 0;
        frm[record + 14] = 0;
        ASSERT_TRUE(WriteFileBytes(path, frm)) << table;
    }
    ASSERT_TRUE(server.Exec("FLUSH TABLES;", kSrc, &error)) << error.toStdString();
    // The server's reading: c is a binary string now, its spaces kept.
    EXPECT_EQ(server.Query("SELECT HEX(c) FROM fx WHERE id = 1", kSrc), QStringList{"616220202020"});

    // The same rows with an index header that cannot be used.
    ScopedTempDir copies;
    for (const char *ext : {".frm", ".MYD"})
        ASSERT_TRUE(CopyFileReplacing(folder + "/fx" + ext, copies.path() + "/fx" + ext));
    ASSERT_TRUE(WriteFileBytes(copies.path() + "/fx.MYI", QByteArray(4096, '\0')));

    struct Case
    {
        const char *what;
        QString indexPath;
        const char *table;
    } const cases[] = {
        {"fixed rows", folder + "/fx.MYI", "fx"},
        {"packed rows", folder + "/dy.MYI", "dy"},
        {"rows by definition", copies.path() + "/fx.MYI", "fx"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        CTableDefinition definition;
        ASSERT_EQ(definition.LoadTableDefinition(c.indexPath), 0);
        ASSERT_GE(definition.m_columns.size(), 2u);
        EXPECT_EQ(std::next(definition.m_columns.begin())->nCharset, 0);
        CCapturePane pane(definition);
        g_bRetrieving = 1;
        RetrieveTableRecords(pane, c.indexPath);
        g_bRetrieving = 0;
        const auto want = ServerRowsHex(server, kSrc, {"c"}, QString("FROM %1 ORDER BY id").arg(c.table), &error);
        ASSERT_EQ(pane.sink.rows.size(), want.size()) << error.toStdString();
        for (size_t i = 0; i < want.size(); ++i) {
            ASSERT_GE(pane.sink.rows[i].cells.size(), 2u) << i;
            const CapturedCell &cell = pane.sink.rows[i].cells[1];
            EXPECT_EQ(cell.isNull, want[i][0].isNull) << i;
            if (!want[i][0].isNull) {
                EXPECT_EQ(QByteArray::fromStdString(cell.saved).toHex(), want[i][0].bytes.toHex()) << i;
            }
        }
    }
}
