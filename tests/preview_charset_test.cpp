// The preview shows a text column's values in the character set its .frm records, as the
// server reads them (utf8mb4, ucs2, cp1251, latin1 ...), and its headings in the names' own
// characters (UTF-8 in the .frm); numbers, dates and binary columns keep the preview's own
// forms.
#include "support/file_bytes.h"
#include "support/model_pane.h"
#include "support/qstring_printer.h"
#include "support/test_env.h"
#include "tablefiles/definition/charset_text.h"
#include "tablefiles/definition/table_definition.h"
#include "tablefiles/preview/preview_row_model.h"
#include "tablefiles/preview/preview_row_sink.h"
#include "tablefiles/preview/record_retrieval.h"
#include "tablefiles/preview/retrieval_pane.h"
#include "tablefiles/run_state.h"
#include "ui/object_preview.h"
#include "ui/table_list_ctrl.h"

#include <QCoreApplication>
#include <QRegularExpression>

namespace {

const char *const kDb = "pvcs_src";

// The server's reading of the table's columns, as text: text columns converted to UTF-8 by
// the server, NULL as an empty optional.
std::vector<QStringList> ServerTexts(const TestServer &server, const QString &table, const QStringList &columns)
{
    QStringList exprs;
    for (const QString &c : columns)
        exprs << QStringLiteral("IFNULL(HEX(CONVERT(`%1` USING utf8mb4)),'<NULL>')").arg(c);
    const QByteArray raw =
        server.QueryRaw(QStringLiteral("SELECT %1 FROM `%2` ORDER BY id").arg(exprs.join(','), table), kDb);
    std::vector<QStringList> rows;
    for (const QByteArray &line : raw.split('\n')) {
        if (line.isEmpty())
            continue;
        QStringList row;
        for (const QByteArray &cell : line.split('\t'))
            row << (cell == "<NULL>" ? QStringLiteral("<NULL>") : QString::fromUtf8(QByteArray::fromHex(cell)));
        rows.push_back(row);
    }
    return rows;
}

} // namespace

TEST(PreviewCharsets, TextColumnsShowWhatTheServerReads)
{
    REQUIRE_SERVER();
    const TestServer server = TestServer::FromEnvironment();
    ASSERT_TRUE(RecreateDatabase(server, kDb));
    QString error;
    const QString columns =
        "id INT NOT NULL, u CHAR(20) CHARACTER SET utf8mb4, uv VARCHAR(30) CHARACTER SET utf8mb4, "
        "w CHAR(8) CHARACTER SET ucs2, wv VARCHAR(8) CHARACTER SET ucs2, c CHAR(10) CHARACTER SET cp1251, "
        "cv VARCHAR(10) CHARACTER SET cp1251, ct TEXT CHARACTER SET cp1251, "
        "e ENUM('Dávid','Kovács') CHARACTER SET utf8mb4, s SET('д','ж') CHARACTER SET cp1251, "
        "l VARCHAR(10) CHARACTER SET latin1, n INT";
    const QString rows =
        "(1, 'Dávid Kovács', 'Ἀρχιμήδης 😀', 'Żółw', 'Çiğdem', 'Привет', 'Ёжик', 'Тест', 'Kovács', 'д,ж', 'café €', 7),"
        "(2, '', '', '', '', '', '', '', 'Dávid', '', '', 8),"
        "(3, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL)";
    // Rows of fixed length (CHAR, no VARCHAR) and packed rows.
    ASSERT_TRUE(server.Exec("SET NAMES utf8mb4; CREATE TABLE dyn (" + columns + ") ENGINE=MyISAM;"
                            "INSERT INTO dyn VALUES " + rows + ";"
                            "CREATE TABLE fix (id INT NOT NULL, u CHAR(20) CHARACTER SET utf8mb4, "
                            "w CHAR(8) CHARACTER SET ucs2, c CHAR(10) CHARACTER SET cp1251) ENGINE=MyISAM;"
                            "INSERT INTO fix SELECT id, u, w, c FROM dyn; FLUSH TABLES;",
                            kDb, &error))
        << error.toStdString();

    for (const QString table : {"dyn", "fix"}) {
        SCOPED_TRACE(table.toStdString());
        const QString index = server.dataDir + "/" + kDb + "/" + table + ".MYI";
        // The headings as the list shows them.
        CTableListCtrl list;
        ASSERT_EQ(list.m_definition.LoadTableDefinition(index), 0);
        QCoreApplication::processEvents();
        const QStringList names = server.Query(
            "SELECT HEX(COLUMN_NAME) FROM information_schema.COLUMNS WHERE TABLE_SCHEMA='" + QString(kDb) +
            "' AND TABLE_NAME='" + table + "' ORDER BY ORDINAL_POSITION");
        QStringList serverNames;
        for (const QString &hex : names)
            serverNames << QString::fromUtf8(QByteArray::fromHex(hex.toLatin1()));
        EXPECT_EQ(list.previewModel()->columnNames(), serverNames);

        CModelPane pane(list.m_definition);
        g_bRetrieving = 1;
        RetrieveTableRecords(pane, index);
        g_bRetrieving = 0;
        pane.Finish();
        QStringList textColumns = serverNames;
        textColumns.removeAll("id");
        textColumns.removeAll("n");
        const std::vector<QStringList> want = ServerTexts(server, table, textColumns);
        ASSERT_EQ(pane.model.rowCount(), int(want.size()));
        for (int r = 0; r < pane.model.rowCount(); ++r) {
            for (int k = 0; k < textColumns.size(); ++k) {
                const int c = int(serverNames.indexOf(textColumns[k]));
                const QString shown = pane.model.CellText(r, c);
                if (want[size_t(r)][k] == "<NULL>") {
                    EXPECT_TRUE(shown == "null" || shown == "NULL" || shown.isEmpty()) << shown.toStdString();
                    continue;
                }
                // An empty value shows the preview's own "null" where its rule says so (and an
                // empty SET its 0); a CHAR value shows the padding the server leaves out.
                if (want[size_t(r)][k].isEmpty() && (shown == "null" || (textColumns[k] == "s" && shown == "0")))
                    continue;
                const bool isChar = QStringList{"u", "w", "c"}.contains(textColumns[k]);
                EXPECT_EQ(isChar ? QString(shown).remove(QRegularExpression(" +$")) : shown, want[size_t(r)][k])
                    << "row " << r << " column " << textColumns[k].toStdString();
            }
            // Numbers keep their form.
            EXPECT_EQ(pane.model.CellText(r, 0), r < 3 ? QString::number(r + 1) : QString());
        }
    }
    server.Exec(QString("DROP DATABASE IF EXISTS %1;").arg(kDb));
}

TEST(PreviewCharsets, BytesOfEachCharacterSetAsText)
{
    struct Case
    {
        QByteArray bytes;
        int collation;
        const char *text; // UTF-8
    } const cases[] = {
        {"D\xc3\xa1vid", 45, "D\xc3\xa1vid"},              // utf8mb4_general_ci
        {"D\xc3\xa1vid", 33, "D\xc3\xa1vid"},              // utf8mb3_general_ci
        {QByteArray("\x00\x41\x01\x7b", 4), 35, "A\xc5\xbb"}, // ucs2_general_ci
        {QByteArray("A\x00", 2), 56, "A"},                   // utf16le_general_ci
        {QByteArray("\x00\x01\xf6\x00", 4), 60, "\xf0\x9f\x98\x80"}, // utf32_general_ci
        {"\xcf\xf0\xe8", 51, "\xd0\x9f\xd1\x80\xd0\xb8"},  // cp1251_general_ci
        {"caf\xe9 \x80", 8, "caf\xc3\xa9 \xe2\x82\xac"},  // latin1: the server's, with the euro
        {"\x81", 8, "\xc2\x81"},                           // latin1's unassigned byte
        {"\xe9\x80", 63, "\xc3\xa9\xc2\x80"},               // binary: one character a byte
        {"\xe9", 0, "\xc3\xa9"},                            // no collation
    };
    for (const Case &c : cases) {
        EXPECT_EQ(CharsetBytesToText(c.bytes, c.collation), QString::fromUtf8(c.text)) << c.collation;
        std::string utf8;
        AppendCharsetBytesAsUtf8(utf8, std::string_view(c.bytes.constData(), size_t(c.bytes.size())), c.collation);
        EXPECT_EQ(QString::fromStdString(utf8), QString::fromUtf8(c.text)) << c.collation;
    }
    EXPECT_EQ(CharsetNameBytesToText("\xcf\xf0", QStringLiteral("cp1251")), QString::fromUtf8("\xd0\x9f\xd1\x80"));
    EXPECT_EQ(Utf8NameText(QString::fromLatin1("n\xc3\xa9v")), QString::fromUtf8("n\xc3\xa9v"));
    EXPECT_EQ(Utf8NameText(QString::fromLatin1("n\xe9v")), QString::fromLatin1("n\xe9v"));
}

// A view's query and a trigger's definition are kept in the client character set the
// statement came in, which the file records: the text pane shows them in it.
TEST(PreviewCharsets, ViewAndTriggerTextsInTheirClientCharacterSet)
{
    REQUIRE_SERVER();
    const TestServer server = TestServer::FromEnvironment();
    const QString db = QString(kDb) + "_obj";
    ASSERT_TRUE(RecreateDatabase(server, db));
    QString error;
    // cp1251 bytes for Привет.
    ASSERT_TRUE(server.ExecScript("SET NAMES cp1251;"
                                  "CREATE TABLE t (a VARCHAR(10) CHARACTER SET utf8mb4) ENGINE=MyISAM;"
                                  "CREATE VIEW v AS SELECT '\xcf\xf0\xe8\xe2\xe5\xf2' AS x FROM t;"
                                  "CREATE TRIGGER tr BEFORE INSERT ON t FOR EACH ROW SET NEW.a = '\xcf\xf0\xe8\xe2\xe5\xf2';"
                                  "SET NAMES utf8mb4;"
                                  "CREATE TRIGGER tu AFTER INSERT ON t FOR EACH ROW SET @x = 'D\xc3\xa1vid';",
                                  db, &error))
        << error.toStdString();
    const QString folder = server.dataDir + "/" + db;
    const QString hello = QString::fromUtf8("'Привет'");
    const QString view = BuildViewText(ReadFileBytes(folder + "/v.frm"), "v", db);
    // The query's escapes are shown as stored.
    EXPECT_TRUE(view.contains(QString::fromUtf8("\\'Привет\\'"))) << view.toStdString();
    const QByteArray trg = ReadFileBytes(folder + "/t.TRG");
    const QString first = BuildTriggerText(trg, "tr", db);
    EXPECT_TRUE(first.contains(QString::fromUtf8("NEW.a = ") + hello)) << first.toStdString();
    const QString second = BuildTriggerText(trg, "tu", db);
    EXPECT_TRUE(second.contains(QString::fromUtf8("@x = 'Dávid'"))) << second.toStdString();
    server.Exec("DROP DATABASE IF EXISTS " + db + ";");
}
