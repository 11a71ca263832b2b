// The pane shows each name once decoded: the list's headings and every line of a key's
// preview, for names past ASCII and a name whose characters look like UTF-8 bytes ("Ã©t").
// A CHAR value shows alike whether its table is compressed by myisampack or not. Tables
// written by the test server, previewed by clicks in the pane.
#include "support/pane_harness.h"
#include "support/qstring_printer.h"
#include "support/server_databases_fixture.h"
#include "support/source_tables.h"
#include "support/test_env.h"
#include "tablefiles/preview/preview_row_model.h"

#include <QTreeWidgetItem>
#include <gtest/gtest.h>

namespace {

const char *const kDb = "pvnm_src";

class PreviewNames : public CServerDatabasesTest
{
protected:
    PreviewNames() : CServerDatabasesTest({kDb}) {}
};

QString Utf8(const char *text) { return QString::fromUtf8(text); }

// Every cell of the list, row by row, cells joined by '|'.
QStringList ListRows(const CPreviewRowModel &model)
{
    QStringList rows;
    for (int r = 0; r < model.rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < model.columnCount(); ++c)
            cells << model.CellText(r, c);
        rows << cells.join('|');
    }
    return rows;
}

} // namespace

TEST_F(PreviewNames, HeadingsAndKeyLinesDecodeEachNameOnce)
{
    REQUIRE_SERVER();
    ASSERT_TRUE(RecreateDatabase(server, kDb));
    QString error;
    // "Ã©t" is the name's own characters, stored as their UTF-8 bytes C3 83 C2 A9 74.
    ASSERT_TRUE(server.Exec(Utf8("SET NAMES utf8mb4;"
                                 "CREATE TABLE nm (id INT PRIMARY KEY, `pr\xC3\xA9nom` VARCHAR(10) CHARACTER SET utf8mb4,"
                                 " `\xC3\x83\xC2\xA9t` INT, KEY kp (`pr\xC3\xA9nom`), UNIQUE KEY `k\xC3\xA9` "
                                 "(`\xC3\x83\xC2\xA9t`, `pr\xC3\xA9nom`)) ENGINE=MyISAM;"
                                 "INSERT INTO nm VALUES (1, 'Ren\xC3\xA9', 7); FLUSH TABLES;"),
                            kDb, &error))
        << error.toStdString();
    CPaneHarness h;
    CMainPaneDlg &p = h.pane();
    h.Recover(server.dataDir + "/" + kDb);
    ASSERT_NE(h.Item("nm"), nullptr);
    h.ClickLabel(h.Item("nm"));
    EXPECT_EQ(p.m_listTable.previewModel()->columnNames(),
              (QStringList{"id", Utf8("pr\xC3\xA9nom"), Utf8("\xC3\x83\xC2\xA9t")}));
    EXPECT_EQ(ListRows(*p.m_listTable.previewModel()), QStringList{Utf8("1|Ren\xC3\xA9|7")});

    QTreeWidgetItem *keys = h.Item("nm_PK(1)");
    ASSERT_NE(keys, nullptr);
    h.ClickLabel(keys);
    // The primary key's line, then the key statements (however they are grouped).
    const QString text = p.TextPaneText();
    EXPECT_TRUE(text.startsWith(" Alter Table nm  DROP PRIMARY KEY,ADD PRIMARY KEY(' id');\r\n")) << text.toStdString();
    EXPECT_TRUE(text.contains(Utf8("KEY `kp` (`pr\xC3\xA9nom`)"))) << text.toStdString();
    EXPECT_TRUE(text.contains(Utf8("UNIQUE KEY `k\xC3\xA9` (`\xC3\x83\xC2\xA9t`,`pr\xC3\xA9nom`)"))) << text.toStdString();
    EXPECT_FALSE(text.contains(Utf8("pr\xC3\x83\xC2\xA9nom"))) << text.toStdString();
}

// The same rows in a packed table and in its myisampack copy: the CHAR shows without the
// padding the server leaves out in both, as the server shows it.
TEST_F(PreviewNames, CompressedAndUncompressedCharValuesShowAlike)
{
    REQUIRE_SERVER();
    ASSERT_TRUE(RecreateDatabase(server, kDb));
    QString error;
    const QString rows = Utf8("(1, 'ab', 'x'), (2, '', 'y'), (3, ' lead', ''), (4, '\xC3\xA9t\xC3\xA9', 'w')");
    ASSERT_TRUE(server.Exec("SET NAMES utf8mb4;"
                            "CREATE TABLE cu (id INT, c CHAR(10) CHARACTER SET utf8mb4, v VARCHAR(5)) ENGINE=MyISAM;"
                            "CREATE TABLE cz LIKE cu; CREATE TABLE cf (id INT, c CHAR(10) CHARACTER SET utf8mb4, "
                            "v CHAR(5)) ENGINE=MyISAM;"
                            "INSERT INTO cu VALUES " + rows + "; INSERT INTO cz SELECT * FROM cu;"
                            "INSERT INTO cf SELECT * FROM cu; FLUSH TABLES;",
                            kDb, &error))
        << error.toStdString();
    const QString folder = server.dataDir + "/" + kDb;
    ASSERT_NO_FATAL_FAILURE(CompressTable(folder, "cz"));
    ASSERT_TRUE(server.Exec("FLUSH TABLES;", kDb, &error)) << error.toStdString();

    CPaneHarness h;
    CMainPaneDlg &p = h.pane();
    h.Recover(folder);
    QStringList shown[3];
    int i = 0;
    for (const char *table : {"cu", "cz", "cf"}) {
        ASSERT_NE(h.Item(table), nullptr) << table;
        h.ClickLabel(h.Item(table));
        shown[i++] = ListRows(*p.m_listTable.previewModel());
    }
    ASSERT_EQ(shown[0].size(), 4);
    EXPECT_EQ(shown[0][0], "1|ab|x");
    EXPECT_EQ(shown[0][3], Utf8("4|\xC3\xA9t\xC3\xA9|w"));
    EXPECT_EQ(shown[1], shown[0]);
    EXPECT_EQ(shown[2], shown[0]);
}
