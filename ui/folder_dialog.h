#pragma once
// The folder browser: one modal run per object, built on the caller's stack.
#include <QString>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <memory>

class QFileDialog;

class CFolderDialog
{
public:
    // Longest initial folder the browser starts in; a longer one is ignored (the browser
    // then opens at its default place) rather than cut into a different, wrong folder.
    static constexpr int kMaxPath = 260;
    // The flags the program passes: new-style dialog, usage hint, no new-folder button.
    static constexpr unsigned kDefaultFlags = 0x340;
    static constexpr unsigned kNoNewFolderButton = 0x200;

    CFolderDialog(const QString &title, const QString &initialFolder, QWidget *owner,
                  unsigned flags = kDefaultFlags);

    // 1 (IDOK) with the chosen path, 2 (IDCANCEL) when cancelled, -1 when the chosen item
    // has no local file-system path.
    int DoModal();
    QString GetFolderPath() const { return m_strChosenPath; }

    QString title() const { return m_strTitle; }
    QString initialFolder() const { return m_strInitialFolder; }
    unsigned flags() const { return m_nFlags; }
    QWidget *owner() const { return m_pOwner; }

    // The browser DoModal runs, set up from the title, start folder and flags: Qt's own
    // folder dialog rather than the desktop's, since only that one can be told to offer no
    // way of making a new folder.
    std::unique_ptr<QFileDialog> CreateBrowser() const;

    // What the browser returned: the chosen folder as a URL, or an empty URL on cancel.
    // Tests and the headless driver replace the interactive browser with this; an empty
    // function restores it. Returns the previous one.
    using Chooser = std::function<QUrl(const CFolderDialog &dialog)>;
    static Chooser SetChooser(Chooser chooser);

private:
    QString m_strTitle;
    QString m_strInitialFolder;
    QWidget *m_pOwner;
    unsigned m_nFlags;
    QString m_strChosenPath;
};
