#include "saving/table_data_saver.h"

#include "platform/file_names.h"
#include "platform/message_box.h"
#include "platform/status_line.h"
#include "platform/system_paths.h"
#include "saving/ado_connection.h"
#include "saving/ado_recordset.h"
#include "saving/column_sql.h"
#include "saving/create_table_script.h"
#include "saving/data_line_sink.h"
#include "saving/error_log.h"
#include "saving/insert_statement_sink.h"
#include "saving/save_settings.h"
#include "saving/table_row_tally.h"
#include "tablefiles/found_block_check.h"
#include "tablefiles/myi_header.h"
#include "tablefiles/record_retrieval.h"
#include "tablefiles/row_block.h"
#include "tablefiles/run_state.h"
#include "tablefiles/table_definition.h"
#include "tablefiles/walked_row_decoder.h"

#include <string>

namespace {

QString EscapedLoadPath(const QString &path)
{
    // Every backslash from the third character on is doubled (the two that open a network
    // path stay); then a quote is escaped, as for every quoted value.
    QString out = path.left(2);
    for (int i = 2; i < path.size(); ++i) {
        out += path[i];
        if (path[i] == QLatin1Char('\\'))
            out += QLatin1Char('\\');
    }
    out.replace(QLatin1Char('\''), QStringLiteral("\\'"));
    return out;
}

} // namespace

QString TableNameFromIndexPath(const QString &path)
{
    return GetTableNameFromPath(path);
}

QString DataFileName(const QString &tableName, int number)
{
    return SafeFileNamePart(tableName) + QStringLiteral("_Insert.isql(") + QString::number(number) +
           QLatin1Char(')');
}

QString BuildLoadLine(const QString &saveFolder, const QString &fileName, const QString &tableName)
{
    // Statements are written with each character standing for one byte. The path and the
    // table name go as their UTF-8 bytes: the file system's names are UTF-8, and the client
    // reads names as UTF-8.
    const auto utf8Bytes = [](const QString &text) { return QString::fromLatin1(text.toUtf8()); };
    return
        // TIMESTAMP values are written as UTC texts: the loading session reads them in UTC
        // whatever zone the server or the client machine is in.
        QStringLiteral("SET time_zone='+00:00'; ") + QStringLiteral("load data local infile ") + QLatin1Char('\'') +
        utf8Bytes(EscapedLoadPath(PathJoin(saveFolder, fileName))) + QLatin1Char('\'') +
        QStringLiteral(" into table ") + utf8Bytes(QuoteSqlIdentifier(tableName)) +
        // The data files hold the stored bytes one for one; the binary character set puts
        // them into each column unconverted, whatever that column's character set.
        QStringLiteral(" CHARACTER SET binary") + QStringLiteral(" FIELDS TERMINATED BY ',' LINES TERMINATED BY ") +
        QStringLiteral("'\\r\\n'") + QStringLiteral(";\r\n");
}

void SaveTableData(const QString &strIndexPath, int, int, int nIndex, const CTableSaveContext &context)
{
    // 1. Set-up.
    g_nSetColumns = 0;
    CADORecordset recordset(context.connection);
    g_fileInsertData.Close();
    g_strCurrentObject = TableNameFromIndexPath(strIndexPath);
    const QString table = g_strCurrentObject;
    CErrorLog *log = context.errorLog;
    auto addRow = [&](const QString &status) {
        if (context.addSummaryRow)
            context.addSummaryRow(nIndex, table, status);
    };
    const bool script = g_nSaveMode == 1;

    // 2. Stop before the start.
    if (g_bStopSaving) {
        if (log)
            log->AppendStopEntry(table);
        SetStatusLineText(QStringLiteral("Ready"));
        addRow(QStringLiteral("Saving Aborted"));
        return;
    }
    if (!context.definition)
        return;
    const CTableListCtrl &definition = *context.definition;
    const CTableListCtrl &previewList = context.previewList ? *context.previewList : definition;

    // 3. Header pass, as the preview's.
    CRowBlockWalker walker;
    walker.m_pPollFlag = nullptr;
    // Every row of the file is saved: the header's record count does not bound the walk
    // (a damaged header must not cost rows).
    walker.m_bLimitByRecordCount = false;
    // Rows that an UPDATE made longer, or that filled the holes of deleted rows, are split
    // over several blocks: they are joined and saved whole.
    walker.m_bFollowSplitRows = true;
    walker.DefinitionPass(definition.m_columns);
    int dynamicSetColumns = 0;
    CMyiHeaderInfo header = ReadMyiHeader(strIndexPath, static_cast<int>(definition.m_columns.size()),
                                          walker.m_bDynamicTable ? dynamicSetColumns : g_nSetColumns, nullptr);
    walker.m_bHeaderUsable = header.bUsable;
    walker.m_llRecordCount = header.nRecordCount;

    // 4.-5. Structure first.
    if (script) {
        WriteCreateTableScript(g_strSaveFolder, &definition, log);
    } else if (!CreateTableOnServer(&definition, context.connection, log)) {
        addRow(QStringLiteral("Not Saved"));
        return;
    }
    const QString savedText = script ? QStringLiteral("Table Script Saved") : QStringLiteral("Table Saved");

    // 6. Data file present.
    if (!walker.OpenDataFile(DataFilePathFromIndexPath(strIndexPath))) {
        addRow(savedText);
        return;
    }
    g_llDataFileSize = walker.m_llFileSize;

    CDataLineSink lineSink(&g_fileInsertData);
    CInsertStatementSink insertSink(&recordset, table);
    IRowSink *sink = script ? static_cast<IRowSink *>(&lineSink) : static_cast<IRowSink *>(&insertSink);

    // A data file is created together with its Load.sql line. One that cannot be created
    // gets no line (loading it would fail) and no rows: the table is reported not saved.
    auto openDataFile = [&](int number) {
        const QString name = DataFileName(table, number);
        const QString path = PathJoin(g_strSaveFolder, name);
        // The roll-over follows the bytes of the current data file.
        lineSink.ResetLineBytes();
        if (!g_fileInsertData.Open(path, COneByteFile::Binary)) {
            if (log)
                log->AppendFailure(QStringLiteral("Cannot create the data file ") + path);
            return false;
        }
        // A path that could not go into Load.sql as it is (a character with no UTF-8 form
        // becomes '?', and the line then names no file), or a line the disk refused: the
        // log says so, since loading will miss this file.
        const int lostBefore = g_fileLoadScript.lostChars();
        const bool written = g_fileLoadScript.WriteString(BuildLoadLine(g_strSaveFolder, name, table));
        if (g_fileLoadScript.lostChars() != lostBefore && log)
            log->AppendFailure(QStringLiteral("The Load.sql line of ") + path +
                               QStringLiteral(" holds characters written as '?'"));
        else if (!written && g_fileLoadScript.IsOpen() && log)
            log->AppendFailure(QStringLiteral("Cannot write the Load.sql line of ") + path);
        return true;
    };

    // Lines the disk refused when a data file's buffer went out, over every data file of
    // the table (a roll-over must not forget the failure of the file it closes).
    long long bufferedLinesLost = 0;
    bool dataFileFailed = false;
    auto closeDataFile = [&]() {
        if (!g_fileInsertData.IsOpen())
            return;
        g_fileInsertData.Close();
        bufferedLinesLost += g_fileInsertData.lostWrites();
        dataFileFailed = dataFileFailed || g_fileInsertData.failed();
    };

    // 7. Script mode: data file 0 and the free space of the save folder.
    int64_t freeSpace = -1;
    bool freeSpaceKnown = false;
    if (script) {
        if (!openDataFile(0)) {
            walker.Close();
            addRow(QStringLiteral("Table not Saved"));
            return;
        }
        freeSpace = FreeDiskSpace(g_strSaveFolder);
        // A folder whose volume cannot be asked has no guard (the figure would be guessed).
        freeSpaceKnown = freeSpace >= 0;
    }

    // 8. Server mode: the server's data directory, for its free-space guard.
    QString dataDirectory;
    if (!script) {
        if (recordset.Open(QStringLiteral("SELECT * FROM information_schema.session_variables WHERE VARIABLE_NAME = ") +
                               QStringLiteral("'") + QStringLiteral("DATADIR") + QStringLiteral("'") + QStringLiteral(";"),
                           1)) {
            QString value;
            if (recordset.GetFieldValue(QStringLiteral("VARIABLE_VALUE"), value))
                dataDirectory = value;
        }
    }

    // 9. Window and start.
    walker.Start();
    int nextNumber = 1;

    enum class Ending { Complete, Stopped, DiskSpace, FixedRowFailed, DataFileFailed } ending = Ending::Complete;
    int64_t fixedWidth = 0;
    for (const MYICOLUMNINFO &e : header.entries)
        fixedWidth += e.length;

    // 10. Row loop.
    CTableRowTally tally;
    tally.headerRecords = header.bUsable ? static_cast<long long>(header.nRecordCount) : -1;
    g_bInsertFailed = 0;
    while (walker.m_llFilePosition < walker.m_llFileSize - 1 && !walker.Finished()) {
        // Stop.
        if (!g_bSaving) {
            ending = Ending::Stopped;
            break;
        }
        // Script mode: roll over past 50 MiB, and guard the estimated free space.
        if (script && lineSink.lineBytes() > kDataFileRollOverBytes) {
            closeDataFile();
            if (!openDataFile(nextNumber)) {
                ending = Ending::DataFileFailed;
                break;
            }
            freeSpace -= kDataFileRollOverBytes;
            if (freeSpaceKnown && freeSpace < kScriptFreeSpaceFloor) {
                ending = Ending::DiskSpace;
                break;
            }
            ++nextNumber;
        }
        // Server mode: the server's volume, asked before every row.
        if (!script && !dataDirectory.isEmpty()) {
            const long long space = FreeDiskSpace(dataDirectory);
            if (space >= 0 && space < kServerFreeSpaceFloor) {
                ending = Ending::DiskSpace;
                break;
            }
        }

        if (!walker.NextRowStart())
            break;
        RowDecoderKind kind = walker.ChooseDecoder();
        const int64_t blockStart = walker.m_llFilePosition;
        // A block the damage scans found that holds no readable row was a guess inside a
        // damaged row: the scans go on from its next byte, not past the length it claims.
        if (!FoundBlockHoldsRow(walker, kind, header, previewList, definition, 1)) {
            walker.PassFoundBlock(blockStart);
            continue;
        }
        CWalkedRow row;
        try {
            row = DecodeWalkedRow(walker, kind, blockStart, header, fixedWidth, previewList, definition, 1, sink);
        } catch (...) {
            // The row is lost (the sinks count it); the walk goes on with the same move.
            row.kind = kind;
            sink->AbandonRow();
        }
        if (row.fixedFailed) {
            ending = Ending::FixedRowFailed;
            break;
        }
        if (g_bInsertFailed) {
            tally.NoteError(recordset.m_strLastError);
            if (log)
                log->AppendFailure(recordset.m_strLastError);
        }
        walker.Advance(row.kind, blockStart, row.rowLength);
        if (walker.Finished() || walker.m_llWindowOffset > walker.m_llFileSize - 1)
            break;
        g_bInsertFailed = 0;
    }

    // 11./12. End of the table.
    closeDataFile();
    walker.Close();
    tally.found = script ? lineSink.rowsBegun() : insertSink.rowsBegun();
    tally.dropped = script ? lineSink.rowsAbandoned() : insertSink.rowsAbandoned();
    if (script) {
        tally.refused = lineSink.linesLost() + bufferedLinesLost;
        tally.written = lineSink.linesWritten() - bufferedLinesLost;
        if (tally.refused > 0)
            tally.NoteError(QStringLiteral("the disk refused the data"));
    } else {
        tally.refused = insertSink.statementsFailed();
        tally.written = insertSink.statementsRun() - insertSink.statementsFailed();
    }
    // The losses of a walk that went to its end (a stopped or failed one says so itself).
    auto logLosses = [&]() {
        if (!log)
            return;
        for (const QString &line : tally.LossLines(table, script))
            log->AppendFailure(line);
    };
    switch (ending) {
    case Ending::Stopped:
        if (log)
            log->AppendStopEntry(table);
        addRow(QStringLiteral("Saving Aborted"));
        SetStatusLineText(QStringLiteral("Ready"));
        break;
    case Ending::DiskSpace:
        if (log)
            log->AppendFailure(table + QStringLiteral(" : saving aborted, disk space is not available; ") +
                               QString::number(tally.written) + QStringLiteral(" rows were saved"));
        ShowMessageBox(QStringLiteral("Saving aborted ,disk space is not available"), MsgIcon::Error, MsgButtons::Ok);
        g_bStopSaving = 1;
        g_bSaving = 0;
        break;
    case Ending::FixedRowFailed:
        if (log)
            log->AppendFailure(table + QStringLiteral(" : a row could not be read; the rows after it were not saved (") +
                               QString::number(tally.written) + QStringLiteral(" rows saved before it)"));
        addRow(QStringLiteral("Table not Saved"));
        break;
    case Ending::DataFileFailed:
        addRow(QStringLiteral("Table not Saved"));
        break;
    case Ending::Complete:
        if (!g_bSaving)
            break;
        logLosses();
        // Lines the disk did not take leave data files that cannot be trusted: the table is
        // not reported saved.
        if (script && (tally.refused > 0 || dataFileFailed)) {
            addRow(QStringLiteral("Table not Saved"));
            break;
        }
        addRow(TableOutcomeText(tally, savedText));
        break;
    }
}
