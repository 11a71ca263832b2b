#include "tablefiles/record_retrieval.h"

#include "platform/file_names.h"
#include "platform/status_line.h"
#include "tablefiles/found_block_check.h"
#include "tablefiles/myi_header.h"
#include "tablefiles/retrieval_pane.h"
#include "tablefiles/row_block.h"
#include "tablefiles/run_state.h"
#include "tablefiles/table_definition.h"
#include "tablefiles/walked_row_decoder.h"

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
    const int dot = indexPath.lastIndexOf(QLatin1Char('.'));
    const int separator = indexPath.lastIndexOf(kPathSeparator);
    const QString stem = (dot > separator) ? indexPath.left(dot) : indexPath;
    return stem + QStringLiteral(".MYD");
}

void RetrieveTableRecords(IRetrievalPane &pane, const QString &indexPath)
{
    if (!g_bRetrieving)
        return;

    // 1. Start.
    pane.ClearTextPane();
    pane.RepaintPreviewList();
    pane.ShowRecordCountLabel(true);
    QString info = QStringLiteral("Selected table :\t   ") + GetTableNameFromPath(indexPath) + QStringLiteral("\r\n");
    g_nSetColumns = 0;
    g_nRecordIndex = -1;

    const CTableDefinition &list = pane.PreviewList();
    IRowSink *sink = pane.PreviewSink();

    // 2. Definition pass.
    CRowBlockWalker walker;
    walker.m_pPollFlag = &g_bRetrieving;
    walker.m_bLimitByRecordCount = true;
    walker.m_bFollowSplitRows = true;
    walker.DefinitionPass(list.m_columns);

    // 3. Header pass. The SET count retypes entries 1..n as normal, which only a table of
    // fixed rows can afford (its decoder does not read entry types); a dynamic table keeps
    // the layout its .MYI gives. A .MYI cut before the end of its base information comes
    // back unusable.
    int dynamicSetColumns = 0;
    CMyiHeaderInfo header = ReadMyiHeader(indexPath, static_cast<int>(list.m_columns.size()),
                                          walker.m_bDynamicTable ? dynamicSetColumns : g_nSetColumns, &g_bRetrieving);
    walker.m_bHeaderUsable = header.bUsable;
    walker.m_llRecordCount = header.nRecordCount;

    // 4. Data file.
    if (!walker.OpenDataFile(DataFilePathFromIndexPath(indexPath))) {
        info += QStringLiteral("Data not Exist");
        pane.ShowInfoText(info);
        pane.ShowRecordCountLabel(false);
        SetStatusLineText(QStringLiteral("Ready"));
        return;
    }
    g_llDataFileSize = walker.m_llFileSize;

    // 5. First row start.
    walker.Start();

    // 6. Info and status.
    if (header.bUsable)
        info += QStringLiteral("Total records :\t   ") + QString::number(header.nRecordCount) + QStringLiteral("\r\n");
    else
        info += QStringLiteral("Total records : \t N/A \r\n");
    info += QStringLiteral("Retrieved records : \t");
    pane.ShowInfoText(info);
    SetStatusLineText(QStringLiteral("Please wait while retrieving..."));

    // 7. Row loop. The count label is the user's progress display; it follows the rows at
    // a pace a label can show (and always shows the last count at the end).
    QElapsedTimer countTimer;
    countTimer.start();
    int shownCount = -2;
    // The clock is asked every 256 rows only: asking it for every row costs more than a
    // short row's decoding, and 256 rows pass far quicker than the label's pace.
    unsigned rowsSinceClock = 0;
    auto showCount = [&](bool force) {
        if (!force && (++rowsSinceClock & 255u) != 0)
            return;
        const int count = g_nRecordIndex.load() + 1;
        if (count != shownCount && (force || countTimer.elapsed() >= 50)) {
            pane.SetRecordCountText(QString::number(count));
            shownCount = count;
            countTimer.restart();
        }
    };

    // The width of a fixed row: the sum of the header's layout entries.
    int64_t fixedWidth = 0;
    for (const MYICOLUMNINFO &e : header.entries)
        fixedWidth += e.length;

    while (walker.NextRowStart()) {
        RowDecoderKind kind = walker.ChooseDecoder();
        const int64_t blockStart = walker.m_llFilePosition;
        // A block the damage scans found that holds no readable row was a guess inside a
        // damaged row: the scans go on from its next byte, not past the length it claims.
        if (!FoundBlockHoldsRow(walker, kind, header, list, list, 0)) {
            walker.PassFoundBlock(blockStart);
            continue;
        }
        CWalkedRow row;
        try {
            row = DecodeWalkedRow(walker, kind, blockStart, header, fixedWidth, list, list, 0, sink);
        } catch (...) {
            // A decoder that fails gives up its row; the walk goes on with the same move.
            row.kind = kind;
        }
        if (row.fixedFailed)
            break;
        walker.Advance(row.kind, blockStart, row.rowLength);
        showCount(false);
    }
    showCount(true);

    // 11. End.
    SetStatusLineText(QStringLiteral("Ready"));
    walker.Close();
}
