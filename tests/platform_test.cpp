/*
 * Tests the platform layer: byte and text conversion in which each byte is the character of the
 * same code, case-insensitive file lookup and path helpers, a one-byte file writer with text and
 * binary modes, the message box layer, an auto-reset event, and free-space queries. While a
 * CScriptedMessageBoxes lives, ShowMessageBox calls from any thread are answered and recorded by
 * it. BuildMessageBox builds a real QMessageBox without showing it. SetFreeSpaceQuery changes one
 * query shared by FreeDiskSpace and CFolderSpaceProbe, so each test that replaces it resets it
 * with nullptr before ending.
 */
#include "platform/auto_reset_event.h"
#include "platform/bytes_text.h"
#include "platform/file_names.h"
#include "platform/folder_space_probe.h"
#include "platform/message_box.h"
#include "platform/system_paths.h"
#include "platform/text_file.h"
#include "support/test_env.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontMetrics>
#include <QMessageBox>
#include <QTextDocument>
#include <cstdlib>
#include <thread>

TEST(BytesText, EveryByteRoundTripsThroughText)
{
    // Bytes 1 to 255 only: a zero byte would end the text early, as the next test shows.
    unsigned char all[255];
    for (int i = 0; i < 255; ++i)
        all[i] = static_cast<unsigned char>(i + 1);
    const QString text = BytesToString(all, 255);
    ASSERT_EQ(text.size(), 255);
    // Each byte maps to the character of the same code, e.g. byte 0xE9 to U+00E9.
    for (int i = 0; i < 255; ++i)
        EXPECT_EQ(text.at(i).unicode(), i + 1);
    int lost = 0;
    // lost counts characters with no one-byte form; every character here is at most 0xFF, so it
    // stays 0.
    const QByteArray back = StringToBytes(text, &lost);
    EXPECT_EQ(lost, 0);
    EXPECT_EQ(back, QByteArray(reinterpret_cast<const char *>(all), 255));
}

TEST(BytesText, StopsAtZeroAndHandlesEmptyCounts)
{
    const unsigned char b[] = {'a', 'b', 0, 'c'};
    EXPECT_EQ(BytesToString(b, 4), QStringLiteral("ab"));
    EXPECT_EQ(BytesToString(b, 0), QString());
    // A negative count behaves like zero, and a null pointer gives an empty string whatever the
    // count.
    EXPECT_EQ(BytesToString(b, -3), QString());
    EXPECT_EQ(BytesToString(static_cast<const unsigned char *>(nullptr), 3), QString());
}

TEST(BytesText, HexIsUpperCaseWithoutSeparators)
{
    const unsigned char b[] = {0x00, 0x0a, 0xff, 0x7f};
    // Each byte gives two upper-case digits, e.g. 0x0A gives "0A", so 4 bytes give 8 characters.
    EXPECT_EQ(BytesToHex(b, 4), QStringLiteral("000AFF7F"));
    EXPECT_EQ(BytesToHex(b, 0), QString());
}

TEST(BytesText, CharactersAboveLatin1BecomeQuestionMarksAndAreCounted)
{
    int lost = 0;
    // The euro (U+20AC) has no one-byte form, so it becomes '?' and is counted; é (U+00E9) fits as
    // 0xE9 and is not counted.
    EXPECT_EQ(StringToBytes(QString::fromUtf8("a\xE2\x82\xAC" "b\xC3\xA9"), &lost), QByteArray("a?b\xE9"));
    EXPECT_EQ(lost, 1);
}

TEST(FileNames, LookupAndPatternsIgnoreCase)
{
    ScopedTempDir dir;
    // Several case variants of the same name, so lookup must choose among them.
    for (const char *name : {"t.frm", "t.MYI", "x.TRN", "Y.trn", "T.FRM", "notes.txt", "aB.x", "Ab.x"}) {
        QFile f(PathJoin(dir.path(), QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // t.frm and T.FRM are the files of two objects (a view t and a view T): the name as asked,
    // whatever the case of its extension, is taken first.
    EXPECT_EQ(PathFileName(FindFileNoCase(PathJoin(dir.path(), QStringLiteral("t.Frm")))), QStringLiteral("t.frm"));
    EXPECT_EQ(PathFileName(FindFileNoCase(PathJoin(dir.path(), QStringLiteral("T.frm")))), QStringLiteral("T.FRM"));
    // "Ab.x" sorts before "aB.x": the first in sorted order wins when neither is as asked.
    EXPECT_EQ(PathFileName(FindFileNoCase(PathJoin(dir.path(), QStringLiteral("ab.X")))), QStringLiteral("Ab.x"));
    EXPECT_EQ(PathFileName(FindFileNoCase(PathJoin(dir.path(), QStringLiteral("t.myi")))), QStringLiteral("t.MYI"));
    // No file matches in any case, so the result is an empty path.
    EXPECT_TRUE(FindFileNoCase(PathJoin(dir.path(), QStringLiteral("t.MYD"))).isEmpty());
    // The pattern ignores case, and results come sorted by code: 'Y' (0x59) sorts before 'x'
    // (0x78).
    EXPECT_EQ(ListFilesNoCase(dir.path(), QStringLiteral("*.TRN*")), (QStringList{"Y.trn", "x.TRN"}));
    EXPECT_EQ(ListFilesNoCase(dir.path(), QStringLiteral("*.frm")), (QStringList{"T.FRM", "t.frm"}));
}

TEST(FileNames, JoinAndSplit)
{
    // A trailing separator on the folder is not doubled.
    EXPECT_EQ(PathJoin(QStringLiteral("/a/b/"), QStringLiteral("c.frm")), QStringLiteral("/a/b/c.frm"));
    EXPECT_EQ(PathJoin(QStringLiteral("/a/b"), QStringLiteral("c.frm")), QStringLiteral("/a/b/c.frm"));
    EXPECT_EQ(PathFileName(QStringLiteral("/var/lib/mysql/shop")), QStringLiteral("shop"));
    EXPECT_EQ(PathDirectory(QStringLiteral("/var/lib/mysql/shop")), QStringLiteral("/var/lib/mysql"));
    // A name with no separator comes back whole.
    EXPECT_EQ(PathFileName(QStringLiteral("shop")), QStringLiteral("shop"));
}

TEST(OneByteFile, TextModeWritesEveryLineFeedAsCrLf)
{
    ScopedTempDir dir;
    const QString path = PathJoin(dir.path(), QStringLiteral("out.sql"));
    {
        // The block ends f's life before the file is read back at the end.
        COneByteFile f;
        ASSERT_TRUE(f.Open(path, COneByteFile::Text));
        // Every '\n' gains a '\r', even one already after a '\r', so "a\r\nb\n" becomes
        // "a\r\r\nb\r\n".
        EXPECT_TRUE(f.WriteString(QString::fromLatin1("a\r\nb\n\xE9")));
        EXPECT_TRUE(f.WriteString(QString::fromUtf8("\xE2\x82\xAC")));
        // Only the euro counts as lost; é is written as the single byte 0xE9.
        EXPECT_EQ(f.lostChars(), 1);
    }
    QFile in(path);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    EXPECT_EQ(in.readAll(), QByteArray("a\r\r\nb\r\n\xE9?"));
}

TEST(OneByteFile, BinaryModeKeepsBytesAndUnopenedFilesAreNeverWritten)
{
    ScopedTempDir dir;
    const QString path = PathJoin(dir.path(), QStringLiteral("data"));
    COneByteFile f;
    // Writing before Open fails.
    EXPECT_FALSE(f.WriteString(QStringLiteral("x")));
    ASSERT_TRUE(f.Open(path, COneByteFile::Binary));
    // The explicit length 5 keeps the embedded zero byte.
    EXPECT_TRUE(f.WriteBytes(std::string("a\r\n\0b", 5)));
    f.Close();
    QFile in(path);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    EXPECT_EQ(in.readAll(), QByteArray("a\r\n\0b", 5));
    // Open fails when the parent folders do not exist.
    EXPECT_FALSE(f.Open(PathJoin(dir.path(), QStringLiteral("missing/folder/x")), COneByteFile::Binary));
}

TEST(MessageBoxLayer, ScriptedResponderRecordsAndAnswersByPrefix)
{
    CScriptedMessageBoxes boxes;
    // A reply is given to any text that begins with this prefix. Unmatched Yes/No boxes get IDYES,
    // and Ok boxes get IDOK.
    boxes.Answer(QStringLiteral("Do you really"), IDNO);
    EXPECT_EQ(ShowMessageBox(QStringLiteral("Do you really want to exit ?"), MsgIcon::Question, MsgButtons::YesNo), IDNO);
    EXPECT_EQ(ShowMessageBox(QStringLiteral("Something else?"), MsgIcon::Question, MsgButtons::YesNo), IDYES);
    EXPECT_EQ(ShowMessageBox(QStringLiteral("Recovery Not Possible")), IDOK);
    int fromWorker = 0;
    // A call from another thread is answered and recorded too.
    std::thread([&] { fromWorker = ShowMessageBox(QStringLiteral("worker"), MsgIcon::Error); }).join();
    EXPECT_EQ(fromWorker, IDOK);
    const auto recorded = boxes.boxes();
    // Three boxes come from this thread and one from the worker.
    ASSERT_EQ(recorded.size(), 4u);
    EXPECT_EQ(recorded[2].text, QStringLiteral("Recovery Not Possible"));
    // Without an icon argument the box records MsgIcon::None.
    EXPECT_EQ(recorded[2].icon, MsgIcon::None);
    EXPECT_EQ(recorded[3].icon, MsgIcon::Error);
}

TEST(MessageBoxLayer, RealBoxShowsItsTextAsWritten)
{
    // Server messages quote SQL; a table name like "<b>" must not turn the text into markup.
    const QString serverText = QStringLiteral("You have an error in your SQL syntax near '<b>x</b> (1)' at line 1");
    // Qt would take this text for rich text, so the PlainText check below has meaning.
    ASSERT_TRUE(Qt::mightBeRichText(serverText));
    const std::unique_ptr<QMessageBox> box =
        BuildMessageBox({serverText, MsgIcon::Error, MsgButtons::Ok, QString()});
    EXPECT_EQ(box->text(), serverText);
    EXPECT_EQ(box->textFormat(), Qt::PlainText);
    EXPECT_EQ(box->icon(), QMessageBox::Critical);
    // An empty caption gives the default title.
    EXPECT_EQ(box->windowTitle(), QStringLiteral("Dravolin for MySQL Database"));
    const std::unique_ptr<QMessageBox> question =
        BuildMessageBox({QStringLiteral("Do you really want to exit ?"), MsgIcon::Question, MsgButtons::YesNo, QString()});
    EXPECT_EQ(question->standardButtons(), QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(question->icon(), QMessageBox::Question);
}

TEST(MessageBoxLayer, ABoxIsWideEnoughToShowItsTitleWhole)
{
    // A window manager cuts a title its title bar cannot hold; the bar also holds the
    // window's icon and buttons.
    QFont titleFont = QApplication::font();
    // The title is measured in the bold application font, and 100 pixels are left for the bar's
    // icon and buttons.
    titleFont.setBold(true);
    const QFontMetrics metrics(titleFont);
    for (const char *text : {"Please give portno", "Ready", "Do you really want to exit ?"}) {
        for (const QString &caption : {QString(), QStringLiteral("Saving Mode of Dravolin for MySQL Database")}) {
            const std::unique_ptr<QMessageBox> box =
                BuildMessageBox({QLatin1String(text), MsgIcon::Error, MsgButtons::Ok, caption});
            // The box is shown so that its width is the one after layout.
            box->show();
            EXPECT_GE(box->width(), metrics.horizontalAdvance(box->windowTitle()) + 100)
                << text << " | " << box->windowTitle().toStdString() << ": " << box->width();
            box->close();
        }
    }
}

TEST(AutoResetEvent, LetsOneWaiterThroughPerSet)
{
    // It starts set: the first Wait(0) takes the signal, and the second wait times out after 10
    // ms.
    CAutoResetEvent ev(true);
    EXPECT_TRUE(ev.Wait(0));
    EXPECT_FALSE(ev.Wait(10));
    // A Set from another thread lets the waiting main thread through; 5000 ms is only an upper
    // bound.
    std::thread t([&] { ev.Set(); });
    EXPECT_TRUE(ev.Wait(5000));
    t.join();
}

TEST(FreeSpace, QueryCanBeReplaced)
{
    EXPECT_GT(FreeDiskSpace(QDir::tempPath()), 0);
    // 300 << 20 is 314572800 bytes, returned for any path.
    SetFreeSpaceQuery([](const QString &) { return 300LL << 20; });
    EXPECT_EQ(FreeDiskSpace(QStringLiteral("/nowhere")), 300LL << 20);
    // nullptr restores the real query, which answers -1 for a missing path.
    SetFreeSpaceQuery(nullptr);
    EXPECT_EQ(FreeDiskSpace(QStringLiteral("/definitely/not/here")), -1);
}

// The probe that holds its folder open answers as the query by name does, takes the tests'
// stand-in query too, and tells -1 for a folder that is not there.
TEST(FreeSpace, ProbeOfAFolderAnswersAsTheQueryByName)
{
    const QString folder = QDir::tempPath();
    const CFolderSpaceProbe probe(folder);
    const long long held = probe.FreeBytes();
    const long long byName = FreeDiskSpace(folder);
    ASSERT_GT(held, 0);
    // Free space can change between the two reads, so they may differ by up to 64 MiB.
    EXPECT_LT(std::llabs(held - byName), 64LL << 20) << "the same volume, asked twice";

    // The probe asks the replaced query with its folder's path, which gets 512; any other path
    // gets -1.
    SetFreeSpaceQuery([](const QString &path) { return path == QDir::tempPath() ? 512LL : -1LL; });
    EXPECT_EQ(probe.FreeBytes(), 512);
    SetFreeSpaceQuery(nullptr);
    EXPECT_GT(probe.FreeBytes(), 0);

    // A missing folder and an empty path both give -1.
    EXPECT_EQ(CFolderSpaceProbe(QStringLiteral("/definitely/not/here")).FreeBytes(), -1);
    EXPECT_EQ(CFolderSpaceProbe(QString()).FreeBytes(), -1);
}
