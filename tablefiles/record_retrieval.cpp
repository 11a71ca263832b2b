#include "tablefiles/record_retrieval.h"

#include "platform/file_names.h"
#include "platform/status_line.h"
#include "tablefiles/definition_row_decoder.h"
#include "tablefiles/dynamic_row_decoder.h"
#include "tablefiles/fixed_row_decoder.h"
#include "tablefiles/found_block_check.h"
#include "tablefiles/myi_header.h"
#include "tablefiles/retrieval_pane.h"
#include "tablefiles/row_block.h"
#include "tablefiles/run_state.h"
#include "tablefiles/table_definition.h"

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

    const CTableListCtrl &list = pane.PreviewList();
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
        int rowLength = 0;
        bool stop = false;
        try {
            if (walker.m_header.bSplit) {
                // A record split over several blocks: its parts are joined and decoded as
                // one row; a broken chain leaves the row out. The next row starts after
                // this first block, as after any block.
                std::string record;
                if (walker.AssembleSplitRow(record)) {
                    const auto *bytes = reinterpret_cast<const unsigned char *>(record.data());
                    const auto size = static_cast<int64_t>(record.size());
                    if (kind == RowDecoderKind::Dynamic)
                        DecodePackedRow(header.entries, header.base, bytes, size, list, list, blockStart, 0,
                                        walker.m_llFileSize, sink);
                    else
                        DecodePackedRowByDefinition(header.base, bytes, size, list, list, blockStart,
                                                    walker.m_llFileSize, 0, sink);
                }
                kind = RowDecoderKind::Dynamic;
            } else if (kind == RowDecoderKind::Fixed) {
                // A fixed row is read from the window alone: the whole row is brought into
                // it first. A deleted row is passed over by its width.
                if (walker.PrepareFixedRow(fixedWidth)) {
                    rowLength = static_cast<int>(fixedWidth);
                } else {
                    unsigned char *window = walker.m_window.data();
                    stop = DecodeFixedRow(header.entries, header.base, window, walker.m_window.valid(), list, list,
                                          rowLength, walker.m_llFilePosition, walker.m_llWindowOffset,
                                          &walker.m_file, 0, sink) == 1;
                }
            } else if (kind == RowDecoderKind::Dynamic) {
                DecodeDynamicRow(header.entries, header.base, walker.m_header.nBlockLength, walker.m_window, list, list,
                                 walker.m_llFilePosition, walker.m_llWindowOffset, walker.m_header.nHeaderLength, 0,
                                 walker.m_llFileSize, sink);
            } else {
                // Rows of fixed length have no block header, whatever their first byte.
                DecodeRowByDefinition(header.base, walker.m_header.nBlockLength, walker.m_window, list, list,
                                      walker.m_llFilePosition, walker.m_llWindowOffset,
                                      walker.m_bStaticMode ? 0 : walker.m_header.nHeaderLength, walker.m_bStaticMode,
                                      walker.m_llFileSize, 0, sink);
            }
        } catch (...) {
            // A decoder that fails gives up its row; the walk goes on with the same move.
        }
        if (stop)
            break;
        walker.Advance(kind, blockStart, rowLength);
        showCount(false);
    }
    showCount(true);

    // 11. End.
    SetStatusLineText(QStringLiteral("Ready"));
    walker.Close();
}
