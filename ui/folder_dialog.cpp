/*
 * Runs one folder choice per object. DoModal either calls a replaceable chooser shared by the
 * whole process, or builds and runs a Qt folder browser, then keeps the chosen URL as a cleaned
 * local path for GetFolderPath. DoModal copies the chooser under the mutex and calls the copy
 * outside it, so a SetChooser on another thread cannot swap it in the middle of a call.
 */
#include "ui/folder_dialog.h"

#include "platform/message_box.h"

#include <QDir>
#include <QFileDialog>
#include <QUrl>
#include <mutex>

namespace {
std::mutex g_chooserMutex;
CFolderDialog::Chooser g_chooser;
} // namespace

CFolderDialog::CFolderDialog(const QString &title, const QString &initialFolder, QWidget *owner, unsigned flags)
    : m_strTitle(title), m_pOwner(owner), m_nFlags(flags)
{
    // Only shorter paths are kept. A path of exactly kMaxPath (260) characters is dropped, and the
    // browser opens at its default place.
    if (initialFolder.size() < kMaxPath)
        m_strInitialFolder = initialFolder;
}

CFolderDialog::Chooser CFolderDialog::SetChooser(Chooser chooser)
{
    std::lock_guard<std::mutex> lock(g_chooserMutex);
    Chooser previous = std::move(g_chooser);
    g_chooser = std::move(chooser);
    return previous;
}

std::unique_ptr<QFileDialog> CFolderDialog::CreateBrowser() const
{
    auto browser = std::make_unique<QFileDialog>(m_pOwner, m_strTitle);
    browser->setObjectName(QStringLiteral("folderBrowser"));
    browser->setOption(QFileDialog::DontUseNativeDialog);
    browser->setFileMode(QFileDialog::Directory);
    browser->setOption(QFileDialog::ShowDirsOnly);
    // A start folder that does not exist leaves the browser at its default place.
    if (!m_strInitialFolder.isEmpty() && QDir(m_strInitialFolder).exists())
        browser->setDirectory(m_strInitialFolder);
    if (m_nFlags & kNoNewFolderButton) {
        // Read-only: no new folder from the context menu either, and no renaming or
        // deleting in the folder being recovered.
        browser->setOption(QFileDialog::ReadOnly);
        // If Qt's browser has no child by that name, nothing is hidden and the ReadOnly option
        // alone applies.
        if (QWidget *button = browser->findChild<QWidget *>(QStringLiteral("newFolderButton")))
            button->setVisible(false);
    }
    return browser;
}

int CFolderDialog::DoModal()
{
    // Cleared first, so a cancelled or rejected run leaves GetFolderPath empty.
    m_strChosenPath.clear();
    Chooser chooser;
    {
        std::lock_guard<std::mutex> lock(g_chooserMutex);
        chooser = g_chooser;
    }
    QUrl chosen;
    if (chooser) {
        chosen = chooser(*this);
    } else {
        std::unique_ptr<QFileDialog> browser = CreateBrowser();
        if (browser->exec() == QDialog::Accepted)
            chosen = browser->selectedUrls().value(0);
    }
    if (chosen.isEmpty())
        return IDCANCEL;
    // Only a non-empty local path can be stored. A remote or path-less URL gives -1, not IDCANCEL.
    if (!chosen.isLocalFile() || chosen.toLocalFile().isEmpty())
        return -1;
    // cleanPath drops a trailing separator and "." or ".." parts, for example "/data/db/" becomes
    // "/data/db".
    QString path = QDir::cleanPath(chosen.toLocalFile());
    m_strChosenPath = path;
    return IDOK;
}
