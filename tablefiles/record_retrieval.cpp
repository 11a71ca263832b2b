#include "tablefiles/record_retrieval.h"

#include "platform/file_names.h"
#include "platform/status_line.h"
#include "tablefiles/myi_header.h"
#include "tablefiles/retrieval_pane.h"
#include "tablefiles/run_state.h"
#include "tablefiles/table_definition.h"
#include "tablefiles/table_walk.h"

#include <QElapsedTimer>

#include <string>

QString GetTableNameFromPath(const QString &path)
{
    QString name = PathFileName(path);
    // Backslashes are separators of the original form of a path as well.
    const int backslash = name.lastIndexOf(QLatin1Char('\\'));
    if (backslash >= 0)
        name = name.mid(backslash + 1);
    if (name.endsWith(QLatin1String(".MYI")))
        name.chop(4);
    return name;
}

QString DataFilePathFromIndexPath(const QString &indexPath)
{
    return PathWithExtension(indexPath, QStringLiteral(".MYD"));
}

namespace {

// The count label is the user's progress display; it follows the rows at a pace a label can
// show (and always shows the last count at the end).
class CCountLabelHooks : public ITableWalkHooks
{
public:
    explicit CCountLabelHooks(IRetrievalPane &pane) : m_pane(pane) { m_timer.start(); }
    void AfterRow() override { Show(false); }
    void Show(bool force)
    {
        // The clock is asked every 256 rows only: asking it for every row costs more than a
        // short row's decoding, and 256 rows pass far quicker than the label's pace.
        if (!force && (++m_nRowsSinceClock & 255u) != 0)
            return;
        const int count = g_nRecordIndex.load() + 1;
        if (count != m_nShown && (force || m_timer.elapsed() >= 50)) {
            m_pane.SetRecordCountText(QString::number(count));
            m_nShown = count;
            m_timer.restart();
        }
    }

private:
    IRetrievalPane &m_pane;
    QElapsedTimer m_timer;
    int m_nShown = -2;
    unsigned m_nRowsSinceClock = 0;
};

QString StartInfoText(IRetrievalPane &pane, const QString &indexPath)
{
    pane.ClearTextPane();
    pane.RepaintPreviewList();
    pane.ShowRecordCountLabel(true);
    return QStringLiteral("Selected table :\t   ") + GetTableNameFromPath(indexPath) + QStringLiteral("\r\n");
}

void ShowNoData(IRetrievalPane &pane, QString info)
{
    info += QStringLiteral("Data not Exist");
    pane.ShowInfoText(info);
    pane.ShowRecordCountLabel(false);
    SetStatusLineText(QStringLiteral("Ready"));
}

QString CountLines(const CTableWalk &walk)
{
    QString info;
    if (walk.Header().bUsable)
        info += QStringLiteral("Total records :\t   ") + QString::number(walk.Header().nRecordCount) +
                QStringLiteral("\r\n");
    else
        info += QStringLiteral("Total records : \t N/A \r\n");
    // A compressed table's rows are not read: the user must be told why none appear.
    if (walk.Compressed())
        info += QStringLiteral("Compressed table (myisampack): its rows cannot be read \r\n");
    return info + QStringLiteral("Retrieved records : \t");
}

} // namespace

void RetrieveTableRecords(IRetrievalPane &pane, const QString &indexPath)
{
    if (!g_bRetrieving)
        return;
    QString info = StartInfoText(pane, indexPath);
    g_nSetColumns = 0;
    g_nRecordIndex = -1;

    const CTableDefinition &list = pane.PreviewList();
    CTableWalk walk(list, list, RowUse::Preview, pane.PreviewSink());
    walk.SetPollFlag(&g_bRetrieving);
    walk.SetLimitByRecordCount(true);
    walk.ReadHeader(indexPath);
    if (!walk.OpenDataFile(indexPath)) {
        ShowNoData(pane, info);
        return;
    }
    walk.Start();
    pane.ShowInfoText(info + CountLines(walk));
    SetStatusLineText(QStringLiteral("Please wait while retrieving..."));

    CCountLabelHooks hooks(pane);
    walk.Run(&hooks);
    hooks.Show(true);

    SetStatusLineText(QStringLiteral("Ready"));
    walk.Close();
}
