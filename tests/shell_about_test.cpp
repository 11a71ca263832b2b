// The about box: its picture, texts, and the three links opening through the desktop.
#include "platform/system_paths.h"
#include "support/test_env.h"
#include "support/user_settings_folder.h"
#include "ui/about_box_dlg.h"
#include "ui/hyper_link.h"
#include "ui/product_links.h"
#include "ui/transparent_static.h"

#include <QDesktopServices>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <gtest/gtest.h>

namespace {
// Receives what the dialog asks the desktop to open.
class UrlRecorder : public QObject
{
    Q_OBJECT
public:
    // One entry for each open call, kept in the order the calls came in.
    QList<QUrl> urls;
public slots:
    // QDesktopServices calls this slot by the name "open" given in SetUp, so renaming it stops
    // every URL from being recorded.
    void open(const QUrl &url) { urls << url; }
};

class ShellAbout : public ::testing::Test
{
protected:
    // Settings are read from a fresh temporary folder. All five schemes are routed to the
    // recorder, file and javascript included, so a link that produced such a URL is counted here
    // instead of being opened.
    void SetUp() override
    {
        UseUserSettingsFolder(m_settingsDir.path());
        for (const char *scheme : {"http", "https", "mailto", "file", "javascript"})
            QDesktopServices::setUrlHandler(QLatin1String(scheme), &m_recorder, "open");
    }
    // Gives the schemes back to the system before m_recorder is destroyed together with the
    // fixture.
    void TearDown() override
    {
        for (const char *scheme : {"http", "https", "mailto", "file", "javascript"})
            QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
    }

    ScopedTempDir m_settingsDir;
    UrlRecorder m_recorder;
};
} // namespace

TEST_F(ShellAbout, ShowsPictureNameAndLinks)
{
    CAboutBoxDlg dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Dravolin for MySQL Database "));
    // The product text must be in the dialog, and so must "Version".
    EXPECT_TRUE(dialog.hasBackground());
    EXPECT_TRUE(dialog.m_stcProduct->text().contains(QStringLiteral("Dravolin for MySQL Database")));
    EXPECT_TRUE(dialog.m_stcProduct->text().contains(QStringLiteral("Version")));
    EXPECT_EQ(dialog.m_btnOk->text(), QStringLiteral("OK"));
    EXPECT_TRUE(dialog.m_btnOk->isDefault());
    // Every control lies inside the dialog.
    for (QWidget *w : std::initializer_list<QWidget *>{dialog.m_stcProduct, dialog.m_lnkWebSite,
                                                       dialog.m_lnkSupportMail, dialog.m_lnkSalesMail, dialog.m_btnOk})
        EXPECT_TRUE(dialog.rect().contains(w->geometry())) << w->objectName().toStdString();
    // The picture is the background: a corner of the dialog shows it, not the window colour.
    const QImage shot = dialog.grab().toImage();
    const QImage picture(QStringLiteral(":/res/about_background.png"));
    ASSERT_FALSE(picture.isNull());
    // Dialog point (5,5) must equal picture point (5,5), which holds only when the picture is
    // drawn from the dialog's top-left corner.
    EXPECT_EQ(shot.pixelColor(5, 5), picture.pixelColor(5, 5));
    // The links have no box of their own: beside the text the picture shows through.
    const QRect link = dialog.m_lnkSalesMail->geometry();
    // One pixel inside the link's top-left corner, in dialog coordinates because geometry() is
    // relative to the parent. A link that painted its own background would hide the picture here.
    EXPECT_EQ(shot.pixelColor(link.left() + 1, link.top() + 1), picture.pixelColor(link.left() + 1, link.top() + 1));
}

TEST_F(ShellAbout, LinksOpenTheirTargetsEveryClick)
{
    CAboutBoxDlg dialog;
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // An unvisited link is blue; once visited it is purple.
    const QColor blue(0, 0, 255), purple(128, 0, 128);
    EXPECT_EQ(dialog.m_lnkWebSite->currentColour(), blue);
    QTest::mouseClick(dialog.m_lnkWebSite, Qt::LeftButton);
    // A second click on the same link must open it again, since the visited state does not block
    // it.
    QTest::mouseClick(dialog.m_lnkWebSite, Qt::LeftButton);
    QTest::mouseClick(dialog.m_lnkSupportMail, Qt::LeftButton);
    QTest::mouseClick(dialog.m_lnkSalesMail, Qt::LeftButton);
    // Four clicks must give four URLs, in the order of the clicks.
    ASSERT_EQ(m_recorder.urls.size(), 4);
    EXPECT_EQ(m_recorder.urls[0], QUrl(QStringLiteral("https://www.example.com/")));
    EXPECT_EQ(m_recorder.urls[1], m_recorder.urls[0]);
    EXPECT_EQ(m_recorder.urls[2], QUrl(QStringLiteral("mailto:support@example.com")));
    EXPECT_EQ(m_recorder.urls[3], QUrl(QStringLiteral("mailto:sales@example.com")));
    EXPECT_TRUE(dialog.m_lnkWebSite->isVisited());
    // The colour is checked only when the mouse is not over the link, because hovering can give
    // the link another colour.
    if (!dialog.m_lnkWebSite->isHovered()) {
        EXPECT_EQ(dialog.m_lnkWebSite->currentColour(), purple);
    }
}

TEST_F(ShellAbout, AddressesComeFromTheSettings)
{
    {
        // The settings object is destroyed at the end of this block, which writes the values
        // before the dialog reads them.
        auto settings = OpenAppSettings();
        settings->setValue(QLatin1String(kWebSiteKey), QStringLiteral("https://maker.test/dravolin"));
        settings->setValue(QLatin1String(kSupportMailKey), QStringLiteral("help@maker.test"));
        // Not a plain address: must not turn into another kind of link.
        settings->setValue(QLatin1String(kSalesMailKey), QStringLiteral("x@y.test?attach=/etc/passwd"));
    }
    CAboutBoxDlg dialog;
    EXPECT_EQ(dialog.m_lnkWebSite->text(), QStringLiteral("https://maker.test/dravolin"));
    // The click handlers are called directly, so the dialog never needs to be shown.
    dialog.OnWebSiteClick();
    dialog.OnSupportMailClick();
    dialog.OnSalesMailClick();
    // Only two URLs are opened: the sales address carries a query, so it is refused and nothing
    // opens for it.
    ASSERT_EQ(m_recorder.urls.size(), 2);
    EXPECT_EQ(m_recorder.urls[0], QUrl(QStringLiteral("https://maker.test/dravolin")));
    EXPECT_EQ(m_recorder.urls[1], QUrl(QStringLiteral("mailto:help@maker.test")));
}

TEST(ShellProductLinks, OnlyWebAndPlainMailAddresses)
{
    // WebUrl passes http and https through unchanged and gives a bare host the http scheme. Other
    // schemes and an empty text give an empty URL.
    EXPECT_EQ(WebUrl(QStringLiteral("https://a.test/")), QUrl(QStringLiteral("https://a.test/")));
    EXPECT_EQ(WebUrl(QStringLiteral("www.a.test")).scheme(), QStringLiteral("http"));
    EXPECT_TRUE(WebUrl(QStringLiteral("file:///etc/passwd")).isEmpty());
    EXPECT_TRUE(WebUrl(QStringLiteral("javascript:alert(1)")).isEmpty());
    EXPECT_TRUE(WebUrl(QString()).isEmpty());
    // MailUrl turns only a plain address into mailto; a query, a space or a missing @ gives an
    // empty URL.
    EXPECT_EQ(MailUrl(QStringLiteral("a@b.test")), QUrl(QStringLiteral("mailto:a@b.test")));
    EXPECT_TRUE(MailUrl(QStringLiteral("a@b.test?body=x")).isEmpty());
    EXPECT_TRUE(MailUrl(QStringLiteral("a b@c.test")).isEmpty());
    EXPECT_TRUE(MailUrl(QStringLiteral("nobody")).isEmpty());
}

#include "shell_about_test.moc"
