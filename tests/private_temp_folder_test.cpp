// The program's own temporary folder inside the shared system one: made private on first
// use, and refused (nothing written there) when someone else prepared the place first.
#include "platform/system_paths.h"
#include "support/test_env.h"
#include "ui/main_pane_dlg.h"
#include "ui/ui_state.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Points TMPDIR at a fresh folder for one test.
class ScopedTmpDirVariable
{
public:
    ScopedTmpDirVariable()
    {
        m_had = qEnvironmentVariableIsSet("TMPDIR");
        m_old = qgetenv("TMPDIR");
        qputenv("TMPDIR", m_dir.path().toLocal8Bit());
    }
    ~ScopedTmpDirVariable()
    {
        if (m_had)
            qputenv("TMPDIR", m_old);
        else
            qunsetenv("TMPDIR");
    }
    QString base() const { return m_dir.path(); }
    QString privateFolder() const { return m_dir.path() + QStringLiteral("/dravolin-") + QString::number(geteuid()); }

private:
    ScopedTempDir m_dir;
    QByteArray m_old;
    bool m_had = false;
};

mode_t ModeOf(const QString &path)
{
    struct stat st{};
    lstat(QFile::encodeName(path).constData(), &st);
    return st.st_mode;
}

} // namespace

TEST(PrivateTempFolder, IsMadeForThisUserOnlyAndReused)
{
    ScopedTmpDirVariable tmp;
    QString problem = QStringLiteral("unset");
    const QString folder = TempFolder(&problem);
    EXPECT_EQ(folder, tmp.privateFolder() + QLatin1Char('/'));
    EXPECT_TRUE(problem.isEmpty());
    const mode_t mode = ModeOf(tmp.privateFolder());
    EXPECT_TRUE(S_ISDIR(mode));
    EXPECT_EQ(mode & 0777, 0700u);
    // A second use finds it and keeps it.
    EXPECT_EQ(TempFolder(), folder);
    // The pane's temporary folder and last-folder file live there.
    EXPECT_EQ(CMainPaneDlg::GetTempDir(), folder);
}

TEST(PrivateTempFolder, RefusesWhatSomeoneElsePreparedAndWritesNothingThere)
{
    struct Case
    {
        const char *name;
        std::function<void(const QString &place, const QString &elsewhere)> prepare;
        const char *reason;
    };
    const Case cases[] = {
        {"a planted link to another folder",
         [](const QString &place, const QString &elsewhere) {
             ASSERT_EQ(symlink(QFile::encodeName(elsewhere).constData(), QFile::encodeName(place).constData()), 0);
         },
         "link"},
        {"a link that points nowhere yet",
         [](const QString &place, const QString &elsewhere) {
             ASSERT_EQ(symlink(QFile::encodeName(elsewhere + QStringLiteral("/later")).constData(),
                               QFile::encodeName(place).constData()),
                       0);
         },
         "link"},
        {"a folder of another owner",
         [](const QString &place, const QString &) {
             ASSERT_TRUE(QDir().mkdir(place));
             chmod(QFile::encodeName(place).constData(), 0700);
             // Any other user id serves; the tests may run as root or not.
             const uid_t other = geteuid() == 65534 ? 65533 : 65534;
             if (chown(QFile::encodeName(place).constData(), other, static_cast<gid_t>(-1)) != 0)
                 GTEST_SKIP() << "cannot give a folder to another user here (not root)";
         },
         "another user"},
        {"a folder of this user open to others",
         [](const QString &place, const QString &) {
             ASSERT_TRUE(QDir().mkdir(place));
             ASSERT_EQ(chmod(QFile::encodeName(place).constData(), 0755), 0);
         },
         "open to other users"},
        {"a file in its place",
         [](const QString &place, const QString &) {
             QFile f(place);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
         },
         "not a folder"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ScopedTmpDirVariable tmp;
        ScopedTempDir elsewhere;
        c.prepare(tmp.privateFolder(), elsewhere.path());
        if (::testing::Test::IsSkipped())
            continue;
        QString problem;
        EXPECT_TRUE(TempFolder(&problem).isEmpty());
        EXPECT_TRUE(problem.contains(QLatin1String(c.reason))) << problem.toStdString();
        EXPECT_TRUE(problem.contains(tmp.privateFolder())) << problem.toStdString();

        // The pane then keeps no last folder: nothing is written through the link, and the
        // shared folder itself gets no last-folder file either.
        const QString tempDir = CMainPaneDlg::GetTempDir();
        EXPECT_TRUE(tempDir.isEmpty());
        g_strTempFolder = tempDir;
        g_strLastFolderFile.clear();
        CMainPaneDlg::SaveLastFolder(g_strTempFolder, QStringLiteral("/var/lib/mysql/shop"));
        EXPECT_TRUE(CMainPaneDlg::LoadLastFolder().isEmpty());
        EXPECT_TRUE(QDir(elsewhere.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden).isEmpty());
        EXPECT_FALSE(QFileInfo::exists(tmp.base() + QStringLiteral("/dbPath.txt")));
    }
}
