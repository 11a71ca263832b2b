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
#include "tablefiles/myi_header.h"
#include "tablefiles/object_file_name.h"
#include "tablefiles/partition_files.h"
#include "tablefiles/record_retrieval.h"
#include "tablefiles/row_block.h"
#include "tablefiles/run_state.h"
#include "tablefiles/table_definition.h"
#include "tablefiles/stored_value_output.h"
#include "tablefiles/table_walk.h"

#include <QFileInfo>

#include <algorithm>
#include <memory>
#include <string>
#include <thread>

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

int SaveDecodeThreads()
{
    // DRAVOLIN_SAVE_THREADS sets the count (1: every row on the saving thread).
    bool ok = false;
    const int asked = qEnvironmentVariableIntValue("DRAVOLIN_SAVE_THREADS", &ok);
    if (ok && asked >= 1)
        return std::min(asked, 64);
    const int cores = static_cast<int>(std::thread::hardware_concurrency());
    return std::clamp(cores - 1, 1, 8);
}

QString TableNameFromIndexPath(const QString &path)
{
    return GetTableNameFromPath(path);
}

QString DataFileName(const QString &tableName, int number)
{
    return SafeFileNamePart(tableName) + QStringLiteral("_Insert.isql(") + QString::number(number) +
           QLatin1Char(')');
}

QString BuildLoadLine(const QString &saveFolder, const QString &fileName, const QString &tableName,
                      const QString &columnList)
{
    // Statements are written with each character standing for one byte. The path and the
    // table's name go as their UTF-8 bytes: the file system's names are UTF-8, and the client
    // reads names as UTF-8.
    const auto utf8Bytes = [](const QString &text) { return QString::fromLatin1(text.toUtf8()); };
    return
        // TIMESTAMP values are written as UTC texts: the loading session reads them in UTC
        // whatever zone the server or the client machine is in.
        QStringLiteral("SET time_zone='+00:00'; ") + QStringLiteral("load data local infile ") + QLatin1Char('\'') +
        utf8Bytes(EscapedLoadPath(PathJoin(saveFolder, fileName))) + QLatin1Char('\'') +
        QStringLiteral(" into table ") + QuoteObjectName(tableName) +
        // The data files hold the stored bytes one for one; the binary character set puts
        // them into each column unconverted, whatever that column's character set.
        QStringLiteral(" CHARACTER SET binary") + QStringLiteral(" FIELDS TERMINATED BY ',' LINES TERMINATED BY ") +
        QStringLiteral("'\\r\\n'") + (columnList.isEmpty() ? QString() : QLatin1Char(' ') + columnList) +
        QStringLiteral(";\r\n");
}

namespace {

// The saver's part of the walk: before every row the Stop check, the data files' roll-over
// with its disk guard (script mode) and the server's disk guard (server mode); after it the
// log line of a refused INSERT.
class CSaverHooks : public ITableWalkHooks
{
public:
    enum class Ending { Complete, Stopped, DiskSpace, DataFileFailed };

    std::function<bool(int)> openDataFile;
    std::function<void()> closeDataFile;
    CDataLineSink *lineSink = nullptr;
    CADORecordset *recordset = nullptr;
    CErrorLog *log = nullptr;
    bool script = true;
    int64_t freeSpace = -1;
    bool freeSpaceKnown = false;
    QString dataDirectory;
    int nextNumber = 1;
    Ending ending = Ending::Complete;
    // The server's message for the first INSERT it refused.
    QString firstRefusal;

    bool BeforeRow() override
    {
        if (!g_bSaving) {
            ending = Ending::Stopped;
            return false;
        }
        // Script mode: roll over past 50 MiB, and guard the estimated free space.
        if (script && lineSink->lineBytes() > kDataFileRollOverBytes) {
            closeDataFile();
            if (!openDataFile(nextNumber)) {
                ending = Ending::DataFileFailed;
                return false;
            }
            freeSpace -= kDataFileRollOverBytes;
            if (freeSpaceKnown && freeSpace < kScriptFreeSpaceFloor) {
                ending = Ending::DiskSpace;
                return false;
            }
            ++nextNumber;
        }
        // Server mode: the server's volume, asked before every row.
        if (!script && !dataDirectory.isEmpty()) {
            const long long space = FreeDiskSpace(dataDirectory);
            if (space >= 0 && space < kServerFreeSpaceFloor) {
                ending = Ending::DiskSpace;
                return false;
            }
        }
        g_bInsertFailed = 0;
        return true;
    }
    void AfterRow() override
    {
        if (g_bInsertFailed) {
            if (firstRefusal.isEmpty())
                firstRefusal = recordset->m_strLastError;
            if (log)
                log->AppendFailure(recordset->m_strLastError);
        }
        g_bInsertFailed = 0;
    }
};

// Columns whose type code this program does not know are recreated as LONGBLOB with their
// raw bytes: the log names each once.
void LogUnknownColumns(const CTableDefinition &definition, const QString &table, CErrorLog *log)
{
    if (!log)
        return;
    const QStringList names = CleanColumnNames(definition, false);
    int i = 0;
    for (const COLUMNINFO &c : definition.m_columns) {
        if (!IsKnownType(c.nType))
            log->AppendFailure(table + QStringLiteral(" : column ") + names.value(i) +
                               QStringLiteral(" has the unknown type code ") + QString::number(c.nType) +
                               QStringLiteral("; its stored bytes are saved in a LONGBLOB column"));
        else if (!IsRecreated(c))
            log->AppendFailure(table + QStringLiteral(" : virtual column ") + names.value(i) +
                               QStringLiteral(" has no readable expression and no stored values; it is left out"));
        ++i;
    }
}

} // namespace

void SaveTableData(const QString &strIndexPath, int, int, int nIndex, const CTableSaveContext &context)
{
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
    const bool script = SaveModeNow() == SaveMode::Script;

    if (g_bStopSaving) {
        if (log)
            log->AppendStopEntry(table);
        SetStatusLineText(QStringLiteral("Ready"));
        addRow(QStringLiteral("Saving Aborted"));
        return;
    }
    if (!context.definition)
        return;
    const CTableDefinition &definition = *context.definition;
    const CTableDefinition &previewList = context.previewList ? *context.previewList : definition;

    CDataLineSink lineSink(&g_fileInsertData);
    CInsertStatementSink insertSink(&recordset, ObjectNameFromFileName(table), SavedColumnList(definition, false));
    IRowSink *sink = script ? static_cast<IRowSink *>(&lineSink) : static_cast<IRowSink *>(&insertSink);

    // The table's rows are in its own data file or, for a partitioned table, in each
    // partition's files, walked one after another into the same output.
    QStringList dataPaths = PartitionIndexPaths(strIndexPath);
    if (dataPaths.isEmpty())
        dataPaths << strIndexPath;
    // The header pass, as the preview's. Every row of the file is saved: the header's
    // record count does not bound the walk (a damaged header must not cost rows).
    auto makeWalk = [&](const QString &indexPath) {
        auto walk = std::make_unique<CTableWalk>(previewList, definition, RowUse::Save, sink);
        walk->SetPollFlag(nullptr);
        walk->SetLimitByRecordCount(false);
        // Each file's header pass starts from no SET count, as a table's first one does.
        g_nSetColumns = 0;
        walk->ReadHeader(indexPath);
        // Script mode decodes the rows of a fixed-row table ahead on several threads; each
        // line still reaches the data file in row order through lineSink, with the hooks
        // below run before and after it.
        if (script)
            walk->SetRangeThreads(SaveDecodeThreads(), [&lineSink]() -> std::unique_ptr<IKeptRowSink> {
                return CDataLineSink::KeepingFor(&lineSink);
            });
        return walk;
    };
    // The header counts of the files whose rows are walked; -1 once one is not known. A
    // count larger than its open data file has bytes is damage, not a measure of lost rows.
    long long headerRecords = 0;
    auto countHeader = [&headerRecords](const CTableWalk &walk) {
        const long long count = static_cast<long long>(walk.Header().nRecordCount);
        const bool opened = walk.DataFileSize() > 0;
        const bool known = walk.Header().bUsable && (!opened || count <= walk.DataFileSize());
        headerRecords = headerRecords >= 0 && known ? headerRecords + count : -1;
    };
    // Partitions whose rows were not read although their index counts some (a missing
    // .MYD, a compressed partition): the table is then not reported saved.
    const bool partitioned = dataPaths.front() != strIndexPath;
    int unreadPartitions = 0;
    auto passOver = [&](const CTableWalk &walk, const QString &indexPath, const QString &why) {
        countHeader(walk);
        // An empty partition (an empty .MYD, or an index counting no rows) loses nothing.
        const QString dataFile = FindFileNoCase(PathWithExtension(indexPath, QStringLiteral(".MYD")));
        const bool holdsNoRows = (walk.Header().bUsable && walk.Header().nRecordCount == 0) ||
                                 (!dataFile.isEmpty() && QFileInfo(dataFile).size() == 0);
        if (!partitioned || (why.isEmpty() && holdsNoRows))
            return;
        ++unreadPartitions;
        if (log)
            log->AppendFailure(table + QStringLiteral(" : the rows of partition ") + PathFileName(indexPath) +
                               QStringLiteral(" were not saved (") +
                               (why.isEmpty() ? QStringLiteral("its data file cannot be read") : why) +
                               QLatin1Char(')'));
    };
    // The first file with rows (an empty partition has none; an empty table neither).
    qsizetype next = 0;
    bool opened = false;
    std::unique_ptr<CTableWalk> walkPtr;
    while (!opened && next < dataPaths.size()) {
        const QString &path = dataPaths[next++];
        walkPtr = makeWalk(path);
        opened = walkPtr->OpenDataFile(path);
        if (!opened)
            passOver(*walkPtr, path, QString());
    }
    CTableWalk &walk = *walkPtr;

    // Structure first.
    LogUnknownColumns(definition, table, log);
    if (script) {
        WriteCreateTableScript(g_strSaveFolder, &definition, log);
    } else if (!CreateTableOnServer(&definition, context.connection, log)) {
        addRow(QStringLiteral("Not Saved"));
        return;
    }
    const QString savedText = script ? QStringLiteral("Table Script Saved") : QStringLiteral("Table Saved");

    if (!opened) {
        addRow(unreadPartitions > 0 ? QStringLiteral("Table not Saved") : savedText);
        return;
    }
    if (walk.Compressed()) {
        // myisampack's rows cannot be read here; saying "saved" would hide the lost rows.
        if (log)
            log->AppendFailure(table + QStringLiteral(" : compressed (myisampack) table; its rows were not saved"));
        walk.Close();
        addRow(QStringLiteral("Table not Saved"));
        return;
    }

    const QString loadColumns = SavedColumnList(definition, true);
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
        const bool written = g_fileLoadScript.WriteString(BuildLoadLine(g_strSaveFolder, name, table, loadColumns));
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

    CSaverHooks hooks;
    hooks.openDataFile = openDataFile;
    hooks.closeDataFile = closeDataFile;
    hooks.lineSink = &lineSink;
    hooks.recordset = &recordset;
    hooks.log = log;
    hooks.script = script;

    if (script) {
        // Data file 0 and the free space of the save folder.
        if (!openDataFile(0)) {
            walk.Close();
            addRow(QStringLiteral("Table not Saved"));
            return;
        }
        hooks.freeSpace = FreeDiskSpace(g_strSaveFolder);
        // A folder whose volume cannot be asked has no guard (the figure would be guessed).
        hooks.freeSpaceKnown = hooks.freeSpace >= 0;
    } else {
        // The server's data directory, for its free-space guard.
        if (recordset.Open(QStringLiteral("SELECT * FROM information_schema.session_variables WHERE VARIABLE_NAME = ") +
                               QStringLiteral("'") + QStringLiteral("DATADIR") + QStringLiteral("'") + QStringLiteral(";"),
                           1)) {
            QString value;
            if (recordset.GetFieldValue(QStringLiteral("VARIABLE_VALUE"), value))
                hooks.dataDirectory = value;
        }
    }

    walk.Start();
    g_bInsertFailed = 0;
    CTableWalkResult result = walk.Run(&hooks);
    countHeader(walk);
    walk.Close();
    // The partitions after the first, while the walk goes on.
    while (next < dataPaths.size() && hooks.ending == CSaverHooks::Ending::Complete && !result.fixedRowFailed) {
        const QString &path = dataPaths[next++];
        const std::unique_ptr<CTableWalk> part = makeWalk(path);
        if (!part->OpenDataFile(path)) {
            passOver(*part, path, QString());
            continue;
        }
        if (part->Compressed()) {
            part->Close();
            passOver(*part, path, QStringLiteral("compressed (myisampack)"));
            continue;
        }
        part->Start();
        const CTableWalkResult partResult = part->Run(&hooks);
        countHeader(*part);
        part->Close();
        result.rowsFound += partResult.rowsFound;
        result.rowsDelivered += partResult.rowsDelivered;
        result.rowsDropped += partResult.rowsDropped;
        if (result.firstError.isEmpty())
            result.firstError = partResult.firstError;
        result.stoppedByHook = result.stoppedByHook || partResult.stoppedByHook;
        result.fixedRowFailed = result.fixedRowFailed || partResult.fixedRowFailed;
    }
    if (context.walkResult)
        *context.walkResult = result;

    closeDataFile();

    // What became of the rows the walk found.
    CTableRowTally tally;
    tally.headerRecords = headerRecords;
    tally.found = result.rowsFound;
    tally.dropped = result.rowsDropped;
    tally.firstDropError = result.firstError;
    if (script) {
        tally.refused = lineSink.linesLost() + bufferedLinesLost;
        tally.written = lineSink.linesWritten() - bufferedLinesLost;
        if (tally.refused > 0)
            tally.NoteError(QStringLiteral("the disk refused the data"));
    } else {
        tally.refused = insertSink.statementsFailed();
        tally.written = insertSink.statementsRun() - insertSink.statementsFailed();
        tally.NoteError(hooks.firstRefusal);
    }

    switch (hooks.ending) {
    case CSaverHooks::Ending::Stopped:
        if (log)
            log->AppendStopEntry(table);
        addRow(QStringLiteral("Saving Aborted"));
        SetStatusLineText(QStringLiteral("Ready"));
        return;
    case CSaverHooks::Ending::DiskSpace:
        if (log)
            log->AppendFailure(table + QStringLiteral(" : saving aborted, disk space is not available; ") +
                               QString::number(tally.written) + QStringLiteral(" rows were saved"));
        ShowMessageBox(QStringLiteral("Saving aborted ,disk space is not available"), MsgIcon::Error, MsgButtons::Ok);
        g_bStopSaving = 1;
        g_bSaving = 0;
        return;
    case CSaverHooks::Ending::DataFileFailed:
        addRow(QStringLiteral("Table not Saved"));
        return;
    case CSaverHooks::Ending::Complete:
        break;
    }
    if (result.fixedRowFailed) {
        if (log)
            log->AppendFailure(table + QStringLiteral(" : a row could not be read; the rows after it were not saved (") +
                               QString::number(tally.written) + QStringLiteral(" rows saved before it)"));
        addRow(QStringLiteral("Table not Saved"));
        return;
    }
    if (!g_bSaving)
        return;
    // Every loss is logged with its count and first error, and the header's record count
    // where it differs from the rows saved.
    if (log) {
        for (const QString &line : tally.LossLines(table, script))
            log->AppendFailure(line);
    }
    // Lines the disk did not take leave data files that cannot be trusted: the table is not
    // reported saved.
    if (script && (tally.refused > 0 || dataFileFailed)) {
        addRow(QStringLiteral("Table not Saved"));
        return;
    }
    // A partition whose rows could not be read leaves the table short whatever the tally.
    if (unreadPartitions > 0 && tally.lost() == 0) {
        addRow(tally.written > 0 ? kPartlySavedText : QStringLiteral("Table not Saved"));
        return;
    }
    addRow(TableOutcomeText(tally, savedText));
}
