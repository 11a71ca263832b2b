#include "tablefiles/preview/record_retrieval.h"

#include "platform/file_names.h"
#include "platform/status_line.h"
#include "tablefiles/datafile/myi_header.h"
#include "tablefiles/definition/table_definition.h"
#include "tablefiles/folder/partition_files.h"
#include "tablefiles/folder/table_file_paths.h"
#include "tablefiles/preview/preview_row_sink.h"
#include "tablefiles/preview/retrieval_pane.h"
#include "tablefiles/run_state.h"
#include "tablefiles/walk/row_ranges.h"
#include "tablefiles/walk/skipped_stretch_text.h"
#include "tablefiles/walk/table_walk.h"
#include "tablefiles/walk/unique_row_text.h"

#include <QElapsedTimer>

#include <memory>
#include <string>

namespace {

// The count label is the user's progress display; it follows the rows at a pace a label can
// show (and always shows the last count at the end).
class CCountLabelHooks : public ITableWalkHooks
{
public:
    explicit CCountLabelHooks(IRetrievalPane &pane) : m_pane(pane) { m_timer.start(); }
    void AfterRow() override { Show(false); }
    // The rows the list got, at the end: rows given up and copies left out took a row
    // number but are not shown.
    void ShowFinal(int64_t rows)
    {
        m_pane.SetRecordCountText(QString::number(rows));
        m_nShown = static_cast<int>(rows);
    }
    void Show(bool force)
    {
        // The clock is asked every 256 rows only: asking it for every row costs more than a
        // short row's decoding, and 256 rows pass far quicker than the label's pace.
        if (!force && (++m_nRowsSinceClock & 255u) != 0)
            return;
        const int count = m_nRowsBefore + g_nRecordIndex.load() + 1;
        if (count != m_nShown && (force || m_timer.elapsed() >= 50)) {
            m_pane.SetRecordCountText(QString::number(count));
            m_nShown = count;
            m_timer.restart();
        }
    }

    // A partitioned table is walked file by file; the count goes on from the files before.
    void NextFile()
    {
        m_nRowsBefore += g_nRecordIndex.load() + 1;
        g_nRecordIndex = -1;
    }

private:
    IRetrievalPane &m_pane;
    int m_nRowsBefore = 0;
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

// totalRecords: the headers' record count, -1 when a header is not usable.
QString CountLines(int64_t totalRecords)
{
    QString info;
    if (totalRecords >= 0)
        info += QStringLiteral("Total records :\t   ") + QString::number(totalRecords) + QStringLiteral("\r\n");
    else
        info += QStringLiteral("Total records : \t N/A \r\n");
    return info + QStringLiteral("Retrieved records : \t");
}

} // namespace

void RetrieveTableRecords(IRetrievalPane &pane, const QString &indexPath)
{
    if (!g_bRetrieving)
        return;
    QString info = StartInfoText(pane, indexPath);
    g_nRecordIndex = -1;

    const CTableDefinition &list = pane.PreviewDefinition();
    // A partitioned table's rows are in its partitions' files, shown one file after another.
    QStringList paths = PartitionIndexPaths(indexPath);
    if (paths.isEmpty())
        paths << indexPath;
    if (auto *sink = dynamic_cast<CPreviewRowSink *>(pane.PreviewSink()))
        sink->SetColumnTexts(list);
    auto makeWalk = [&](const QString &path) {
        auto walk = std::make_unique<CTableWalk>(list, list, RowUse::Preview, pane.PreviewSink());
        walk->SetPollFlag(&g_bRetrieving);
        // Every row the file holds is shown, as a save writes every one: a header that
        // counts fewer is stale (its table crashed before the count was written back).
        walk->SetLimitByRecordCount(false);
        // A large table's rows are decoded ahead on several threads; they still reach the
        // list in file order, on this thread.
        if (auto *sink = dynamic_cast<CPreviewRowSink *>(pane.PreviewSink()))
            walk->SetRangeThreads(DecodeThreads(), [sink]() -> std::unique_ptr<IKeptRowSink> {
                return std::make_unique<CKeptPreviewRows>(sink);
            });
        walk->ReadHeader(path);
        return walk;
    };
    // The headers' record count over every file (-1 once one is not usable).
    int64_t totalRecords = 0;
    for (const QString &path : paths) {
        const auto walk = makeWalk(path);
        totalRecords = totalRecords >= 0 && walk->Header().bUsable ? totalRecords + walk->Header().nRecordCount : -1;
    }
    // The first file with rows (an empty partition has none).
    size_t next = 0;
    std::unique_ptr<CTableWalk> walk;
    bool opened = false;
    while (!opened && next < size_t(paths.size())) {
        walk = makeWalk(paths[qsizetype(next)]);
        opened = walk->OpenDataFile(paths[qsizetype(next++)]);
    }
    if (!opened) {
        ShowNoData(pane, info);
        return;
    }
    walk->Start();
    info += CountLines(totalRecords);
    pane.ShowInfoText(info);
    SetStatusLineText(QStringLiteral("Please wait while retrieving..."));

    CCountLabelHooks hooks(pane);
    // Stretches of the data files that held no readable row, and rows that break a unique
    // key: the preview says so below the count, as a save says so in its log.
    CTableWalkResult result = walk->Run(&hooks);
    std::vector<CSkippedStretch> skipped = result.skipped;
    CUniqueRowReport uniqueRows = result.uniqueRows;
    int64_t shown = result.rowsDelivered - result.uniqueRows.copies;
    bool stopped = result.stoppedByHook;
    walk->Close();
    while (next < size_t(paths.size()) && g_bRetrieving) {
        const QString &path = paths[qsizetype(next++)];
        const auto part = makeWalk(path);
        if (!part->OpenDataFile(path))
            continue;
        hooks.NextFile();
        part->Start();
        const CTableWalkResult partResult = part->Run(&hooks);
        skipped.insert(skipped.end(), partResult.skipped.begin(), partResult.skipped.end());
        AddUniqueRowReport(uniqueRows, partResult.uniqueRows);
        shown += partResult.rowsDelivered - partResult.uniqueRows.copies;
        stopped = stopped || partResult.stoppedByHook;
        part->Close();
    }
    hooks.Show(true);
    if (g_bRetrieving && !stopped)
        hooks.ShowFinal(shown);
    if (!skipped.empty() || uniqueRows.Any())
        pane.ShowInfoText(info + SkippedStretchesLine(skipped) + UniqueRowPreviewLine(uniqueRows));

    SetStatusLineText(QStringLiteral("Ready"));
}
