#include "saving/table_data_saver.h"

#include "platform/file_names.h"
#include "platform/folder_space_probe.h"
#include "platform/message_box.h"
#include "platform/status_line.h"
#include "platform/system_paths.h"
#include "saving/ado_connection.h"
#include "saving/ado_recordset.h"
#include "saving/column_type_sql.h"
#include "saving/create_table_script.h"
#include "saving/data_line_sink.h"
#include "saving/definition_findings.h"
#include "saving/error_log.h"
#include "saving/insert_statement_sink.h"
#include "saving/save_settings.h"
#include "saving/script_session.h"
#include "saving/sql_quoting.h"
#include "saving/table_keys.h"
#include "saving/table_row_tally.h"
#include "tablefiles/datafile/myi_auto_increment.h"
#include "tablefiles/datafile/myi_header.h"
#include "tablefiles/datafile/row_block_walker.h"
#include "tablefiles/decode/stored_value_output.h"
#include "tablefiles/definition/table_definition.h"
#include "tablefiles/folder/object_file_name.h"
#include "tablefiles/folder/partition_files.h"
#include "tablefiles/folder/table_file_paths.h"
#include "tablefiles/walk/row_ranges.h"
#include "tablefiles/walk/skipped_stretch_text.h"
#include "tablefiles/walk/table_walk.h"
#include "tablefiles/walk/unique_row_filter.h"
#include "tablefiles/walk/unique_row_text.h"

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

QString TableNameFromIndexPath(const QString &path)
{
    return GetTableNameFromPath(path);
}

bool OpenLoadScript(const QString &folder)
{
    if (!g_fileLoadScript.Open(PathJoin(folder, QStringLiteral("Load.sql")), COneByteFile::Text))
        return false;
    g_fileLoadScript.WriteString(ScriptSessionOpening(true) + AutoValueOnZeroOpening());
    return true;
}

void CloseLoadScript()
{
    if (!g_fileLoadScript.IsOpen())
        return;
    g_fileLoadScript.WriteString(AutoValueOnZeroClosing() + ScriptSessionClosing(true));
    g_fileLoadScript.Close();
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
    // The server's data directory, when it names one.
    std::unique_ptr<CFolderSpaceProbe> dataDirectorySpace;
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
        if (!script && dataDirectorySpace) {
            const long long space = dataDirectorySpace->FreeBytes();
            if (space >= 0 && space < kServerFreeSpaceFloor) {
                ending = Ending::DiskSpace;
                return false;
            }
        }
        g_bInsertFailed = 0;
        return true;
    }
    bool KeepSearching() override
    {
        if (g_bSaving)
            return true;
        ending = Ending::Stopped;
        return false;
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
// raw bytes, and text columns of a collation it does not know in the binary type: the log
// names each once. Returns how many there are: either saves the column's bytes but not its
// definition.
int LogUnknownColumns(const CTableDefinition &definition, const QString &table, CErrorLog *log)
{
    const QStringList names = definition.RecreatedColumnNames();
    int i = -1;
    int unknown = 0;
    for (const COLUMNINFO &c : definition.m_columns) {
        ++i;
        unknown += IsKnownType(c.nType) && !HasUnknownCollation(c) ? 0 : 1;
        if (!log)
            continue;
        if (!IsKnownType(c.nType))
            log->AppendFailure(table + QStringLiteral(" : column ") + names.value(i) +
                               QStringLiteral(" has the unknown type code ") + QString::number(c.nType) +
                               QStringLiteral("; its stored bytes are saved in a LONGBLOB column"));
        else if (!IsRecreated(c))
            log->AppendFailure(table + QStringLiteral(" : virtual column ") + names.value(i) +
                               QStringLiteral(" has no readable expression and no stored values; it is left out"));
        else if (HasUnknownCollation(c))
            log->AppendFailure(table + QStringLiteral(" : column ") + names.value(i) +
                               QStringLiteral(" has the unknown collation number ") + QString::number(c.nCharset) +
                               QStringLiteral("; its stored bytes are saved in a binary column of their length"));
    }
    return unknown;
}

} // namespace

namespace {

// One table's save, as named steps: the stop check, finding the first file with rows (the
// table's own, or a partition's), the structure, the output (data file 0 or the server's
// free-space guard), the walk over every file, the tally of what became of the rows, and
// the summary row and log lines.
class CTableDataSave
{
public:
    CTableDataSave(const QString &indexPath, int position, const CTableSaveContext &context)
        : m_indexPath(indexPath), m_nPosition(position), m_context(context), m_recordset(context.connection),
          m_table(TableNameFromIndexPath(indexPath)), m_log(context.errorLog),
          m_bScript(SaveModeNow() == SaveMode::Script), m_lineSink(&g_fileInsertData)
    {
    }

    void Run()
    {
        g_fileInsertData.Close();
        g_strCurrentObject = m_table;
        if (StoppedBeforeTheStart() || !m_context.definition)
            return;
        // Before anything is written from it: the definition may be mended here.
        m_definitionFindings = CheckTableDefinition(m_indexPath, m_table, *m_context.definition);
        m_recreated = DescribeRecreatedTable(*m_context.definition);
        m_insertSink = std::make_unique<CInsertStatementSink>(&m_recordset, ObjectNameFromFileName(m_table),
                                                              m_recreated.savedColumns);
        m_pSink = m_bScript ? static_cast<IRowSink *>(&m_lineSink) : static_cast<IRowSink *>(m_insertSink.get());
        if (!m_bScript)
            m_insertSink->SetRefusalHandler([this](const QString &error) { return DropRefusingPrimaryKey(error); });

        const bool opened = OpenFirstFileWithRows();
        if (!SaveStructure())
            return;
        const QString savedText = m_bScript ? (m_bCreateScriptLost ? QStringLiteral("Table not Saved")
                                                                    : QStringLiteral("Table Script Saved"))
                                            : QStringLiteral("Table Saved");
        if (!opened) {
            AddRow(m_nUnreadDataFiles > 0 ? QStringLiteral("Table not Saved")
                                          : UnlessDefinitionFaults(savedText, savedText));
            return;
        }
        if (!PrepareOutput()) {
            m_walk->Close();
            AddRow(QStringLiteral("Table not Saved"));
            return;
        }
        const CTableWalkResult result = WalkEveryFile();
        if (m_context.walkResult)
            *m_context.walkResult = result;
        CloseDataFile();
        if (m_bScript && !m_bCreateScriptLost && RowsRepeatPrimaryKey(result.uniqueRows))
            RemakeCreateScriptWithoutPrimaryKey();
        Report(result, TallyRows(result), savedText);
    }

private:
    void AddRow(const QString &status)
    {
        if (m_context.addSummaryRow)
            m_context.addSummaryRow(m_nPosition, m_table, status);
    }

    bool StoppedBeforeTheStart()
    {
        if (!g_bStopSaving)
            return false;
        if (m_log)
            m_log->AppendStopEntry(m_table);
        SetStatusLineText(QStringLiteral("Ready"));
        AddRow(QStringLiteral("Saving Aborted"));
        return true;
    }

    // The header pass, as the preview's. Every row of the file is saved: the header's record
    // count does not bound the walk (a damaged header must not cost rows).
    std::unique_ptr<CTableWalk> MakeWalk(const QString &indexPath)
    {
        const CTableDefinition &definition = *m_context.definition;
        const CTableDefinition &previewDefinition =
            m_context.previewDefinition ? *m_context.previewDefinition : definition;
        auto walk = std::make_unique<CTableWalk>(previewDefinition, definition, RowUse::Save, m_pSink);
        walk->SetPollFlag(nullptr);
        walk->SetLimitByRecordCount(false);
        walk->ReadHeader(indexPath);
        // Script mode decodes the rows ahead on several threads; each line still reaches the
        // data file in row order through the line sink, with the hooks run before and after
        // it.
        if (m_bScript) {
            CDataLineSink *lineSink = &m_lineSink;
            walk->SetRangeThreads(DecodeThreads(), [lineSink]() -> std::unique_ptr<IKeptRowSink> {
                return CDataLineSink::KeepingFor(lineSink);
            });
        }
        return walk;
    }

    // The header counts of the files whose rows are walked; -1 once one is not known. A
    // count larger than its open data file has bytes is damage, not a measure of lost rows,
    // unless the index also records more data than the file holds: then the file lost its
    // end, and the rows with it.
    void CountHeader(const CTableWalk &walk)
    {
        const long long count = static_cast<long long>(walk.Header().nRecordCount);
        const bool opened = walk.DataFileSize() > 0;
        const bool fileCut = walk.RecordedDataLength() > walk.DataFileSize();
        const bool known = walk.Header().bCountKnown && (!opened || count <= walk.DataFileSize() || fileCut);
        m_llHeaderRecords = m_llHeaderRecords >= 0 && known ? m_llHeaderRecords + count : -1;
    }

    // A data file whose rows were not read although its index counts some (a missing or
    // unreadable .MYD, or one emptied) is logged; the table is then not reported saved,
    // as the structure alone is not the table. A plain table's loss is only known from an
    // index whose count can be trusted: without one nothing says it had rows. An index
    // that also records deleted rows (a REPAIR the server did not finish leaves one beside
    // no .MYD) still counts the live ones.
    void PassOver(const CTableWalk &walk, const QString &indexPath, const QString &why)
    {
        CountHeader(walk);
        const QString dataFile = FindFileNoCase(PathWithExtension(indexPath, QStringLiteral(".MYD")));
        if (!m_bPartitioned) {
            if (!walk.Header().bCountKnown || walk.Header().nRecordCount == 0)
                return;
            ++m_nUnreadDataFiles;
            const QString state = dataFile.isEmpty()                   ? QStringLiteral("is missing")
                                  : QFileInfo(dataFile).size() == 0 ? QStringLiteral("is empty")
                                                                     : QStringLiteral("cannot be read");
            if (m_log)
                m_log->AppendFailure(m_table + QStringLiteral(" : the index counts ") +
                                     QString::number(walk.Header().nRecordCount) +
                                     QStringLiteral(" rows, but the data file ") + state +
                                     QStringLiteral("; no row was saved"));
            return;
        }
        // An empty partition (an empty .MYD, or an index counting no rows) loses nothing.
        const bool holdsNoRows = (walk.Header().bUsable && walk.Header().nRecordCount == 0) ||
                                 (!dataFile.isEmpty() && QFileInfo(dataFile).size() == 0);
        if (why.isEmpty() && holdsNoRows)
            return;
        ++m_nUnreadDataFiles;
        if (m_log)
            m_log->AppendFailure(m_table + QStringLiteral(" : the rows of partition ") + PathFileName(indexPath) +
                                 QStringLiteral(" were not saved (") +
                                 (why.isEmpty() ? QStringLiteral("its data file cannot be read") : why) +
                                 QLatin1Char(')'));
    }

    // The table's rows are in its own data file or, for a partitioned table, in each
    // partition's files, walked one after another into the same output. This finds the
    // first that opens (an empty partition has none; an empty table neither).
    bool OpenFirstFileWithRows()
    {
        m_dataPaths = PartitionIndexPaths(m_indexPath);
        if (m_dataPaths.isEmpty())
            m_dataPaths << m_indexPath;
        m_bPartitioned = m_dataPaths.front() != m_indexPath;
        bool opened = false;
        while (!opened && m_nNext < m_dataPaths.size()) {
            const QString &path = m_dataPaths[m_nNext++];
            m_walk = MakeWalk(path);
            opened = m_walk->OpenDataFile(path);
            if (!opened)
                PassOver(*m_walk, path, QString());
        }
        return opened;
    }

    bool SaveStructure()
    {
        const CTableDefinition &definition = *m_context.definition;
        if (m_log) {
            for (const QString &line : m_definitionFindings)
                m_log->AppendFailure(line);
        }
        // A column saved as its bytes under a made-up type is not the table's column.
        m_nDefinitionFaults = int(m_definitionFindings.size()) + LogUnknownColumns(definition, m_table, m_log);
        m_nextAutoIncrement =
            NextAutoIncrementValue(definition, m_recreated, ReadMyiAutoIncrement(FindFileNoCase(m_indexPath)));
        const int64_t nextCounter = m_nextAutoIncrement;
        if (m_bScript) {
            // Without its create script the table cannot be loaded as it is (the log names
            // the file): its rows are still written, but it is not reported saved.
            m_bCreateScriptLost = !WriteCreateTableScript(g_strSaveFolder, m_recreated, m_log, nextCounter);
            return true;
        }
        if (CreateTableOnServer(m_recreated, m_context.connection, m_log, nextCounter))
            return true;
        AddRow(QStringLiteral("Not Saved"));
        return false;
    }

    // The table is made with its primary key; rows that damage left repeating its values
    // would be refused. At the first such row the key is dropped, with the server's reason in
    // the log, and the rows go in without it, as they would into a table whose keys come
    // after its rows. True when the row may be sent again.
    bool DropRefusingPrimaryKey(const QString &error)
    {
        if (m_bPrimaryKeyDropped || !IsDuplicatePrimaryKeyError(error))
            return false;
        m_bPrimaryKeyDropped = true;
        const QString drop = DropPrimaryKeyStatement(m_table, m_recreated);
        if (drop.isEmpty() || !m_recordset.Open(drop, 1)) {
            if (m_log && !drop.isEmpty())
                m_log->AppendFailure(m_table + QStringLiteral(" : the primary key could not be dropped: ") +
                                     m_recordset.m_strLastError);
            return false;
        }
        if (m_log)
            m_log->AppendFailure(m_table + QStringLiteral(" : the primary key was not recreated, as rows repeat its "
                                                          "values (") +
                                 error + QStringLiteral("); every row is kept"));
        return true;
    }

    // Whether damage left rows that share a primary key value but differ elsewhere (exact
    // copies are saved once and break nothing). The report names the first clashes only:
    // when it names fewer than there are, a primary key clash past them cannot be ruled out.
    static bool RowsRepeatPrimaryKey(const CUniqueRowReport &report)
    {
        if (report.clashValues > static_cast<int64_t>(report.clashes.size()))
            return true;
        return std::any_of(report.clashes.begin(), report.clashes.end(),
                           [](const CKeyClash &clash) { return clash.key == QByteArrayLiteral("PRIMARY"); });
    }

    // LOAD DATA skips a row that repeats a primary key value with only a warning, so a
    // script whose table were made with the key would lose every such row. The create
    // script is written again without the key (and without AUTO_INCREMENT where the key
    // carries it), as the server save drops it, and the log says so; the rows all load.
    void RemakeCreateScriptWithoutPrimaryKey()
    {
        const CRecreatedTable without = WithoutPrimaryKey(m_recreated);
        const int64_t nextCounter = without.autoIncrementColumn >= 0 ? m_nextAutoIncrement : -1;
        m_bCreateScriptLost = !WriteCreateTableScript(g_strSaveFolder, without, m_log, nextCounter);
        if (!m_bCreateScriptLost && m_log)
            m_log->AppendFailure(m_table + QStringLiteral(" : the primary key was not recreated, as rows repeat its "
                                                          "values; every row is kept"));
    }

    // A data file is created together with its Load.sql line. One that cannot be created
    // gets no line (loading it would fail) and no rows: the table is reported not saved.
    bool OpenDataFile(int number)
    {
        const QString name = DataFileName(m_table, number);
        const QString path = PathJoin(g_strSaveFolder, name);
        // The roll-over follows the bytes of the current data file.
        m_lineSink.ResetLineBytes();
        if (!g_fileInsertData.Open(path, COneByteFile::Binary)) {
            if (m_log)
                m_log->AppendFailure(QStringLiteral("Cannot create the data file ") + path);
            return false;
        }
        // A path that could not go into Load.sql as it is (a character with no UTF-8 form
        // becomes '?', and the line then names no file), or a line the disk refused: the
        // log says so, since loading will miss this file.
        const int lostBefore = g_fileLoadScript.lostChars();
        // The line goes to the disk now: one that waited in the buffer would be lost on a
        // disk that fills up later, after the table had been reported saved.
        const bool written =
            g_fileLoadScript.WriteString(
                BuildLoadLine(g_strSaveFolder, name, m_table, m_recreated.loadColumns)) &&
            g_fileLoadScript.Flush();
        if (g_fileLoadScript.lostChars() != lostBefore && m_log) {
            m_log->AppendFailure(QStringLiteral("The Load.sql line of ") + path +
                                 QStringLiteral(" holds characters written as '?'"));
        } else if (!written && g_fileLoadScript.IsOpen()) {
            // Load.sql will not load this data file's rows.
            m_bLoadLineLost = true;
            if (m_log)
                m_log->AppendFailure(QStringLiteral("Cannot write the Load.sql line of ") + path);
        }
        return true;
    }

    // Lines the disk refused when a data file's buffer went out are counted over every data
    // file of the table (a roll-over must not forget the failure of the file it closes).
    void CloseDataFile()
    {
        if (!g_fileInsertData.IsOpen())
            return;
        g_fileInsertData.Close();
        m_llBufferedLinesLost += g_fileInsertData.lostWrites();
        m_bDataFileFailed = m_bDataFileFailed || g_fileInsertData.failed();
    }

    // Script mode: data file 0 and the free space of the save folder. Server mode: the
    // server's data directory, for its free-space guard.
    bool PrepareOutput()
    {
        m_hooks.openDataFile = [this](int number) { return OpenDataFile(number); };
        m_hooks.closeDataFile = [this]() { CloseDataFile(); };
        m_hooks.lineSink = &m_lineSink;
        m_hooks.recordset = &m_recordset;
        m_hooks.log = m_log;
        m_hooks.script = m_bScript;
        if (m_bScript) {
            if (!OpenDataFile(0))
                return false;
            m_hooks.freeSpace = FreeDiskSpace(g_strSaveFolder);
            // A folder whose volume cannot be asked has no guard (the figure would be guessed).
            m_hooks.freeSpaceKnown = m_hooks.freeSpace >= 0;
            return true;
        }
        if (m_recordset.Open(QStringLiteral("SELECT * FROM information_schema.session_variables WHERE VARIABLE_NAME = ") +
                                 QStringLiteral("'") + QStringLiteral("DATADIR") + QStringLiteral("'") +
                                 QStringLiteral(";"),
                             1)) {
            QString value;
            if (m_recordset.GetFieldValue(QStringLiteral("VARIABLE_VALUE"), value) && !value.isEmpty()) {
                m_hooks.dataDirectorySpace = std::make_unique<CFolderSpaceProbe>(value);
            }
        }
        return true;
    }

    // The first file's walk, then the partitions after it while the walk goes on.
    CTableWalkResult WalkEveryFile()
    {
        m_walk->Start();
        g_bInsertFailed = 0;
        CTableWalkResult result = m_walk->Run(&m_hooks);
        CountHeader(*m_walk);
        m_walk->Close();
        while (m_nNext < m_dataPaths.size() && m_hooks.ending == CSaverHooks::Ending::Complete &&
               !result.fixedRowFailed) {
            const QString &path = m_dataPaths[m_nNext++];
            const std::unique_ptr<CTableWalk> part = MakeWalk(path);
            if (!part->OpenDataFile(path)) {
                PassOver(*part, path, QString());
                continue;
            }
            part->Start();
            const CTableWalkResult partResult = part->Run(&m_hooks);
            CountHeader(*part);
            part->Close();
            result.rowsFound += partResult.rowsFound;
            result.rowsDelivered += partResult.rowsDelivered;
            result.rowsDropped += partResult.rowsDropped;
            if (result.firstError.isEmpty())
                result.firstError = partResult.firstError;
            result.skipped.insert(result.skipped.end(), partResult.skipped.begin(), partResult.skipped.end());
            AddUniqueRowReport(result.uniqueRows, partResult.uniqueRows);
            result.stoppedByHook = result.stoppedByHook || partResult.stoppedByHook;
            result.fixedRowFailed = result.fixedRowFailed || partResult.fixedRowFailed;
        }
        return result;
    }

    // What became of the rows the walk found.
    CTableRowTally TallyRows(const CTableWalkResult &result) const
    {
        CTableRowTally tally;
        tally.headerRecords = m_llHeaderRecords;
        tally.found = result.rowsFound;
        tally.dropped = result.rowsDropped;
        tally.firstDropError = result.firstError;
        tally.skippedStretches = static_cast<long long>(result.skipped.size());
        tally.uniqueKeyBreaks = result.uniqueRows.copies + result.uniqueRows.clashValues;
        if (m_bScript) {
            tally.refused = m_lineSink.linesLost() + m_llBufferedLinesLost;
            tally.written = m_lineSink.linesWritten() - m_llBufferedLinesLost;
            if (tally.refused > 0)
                tally.NoteError(QStringLiteral("the disk refused the data"));
        } else {
            tally.refused = m_insertSink->statementsFailed();
            tally.written = m_insertSink->statementsRun() - m_insertSink->statementsFailed();
            tally.NoteError(m_hooks.firstRefusal);
        }
        return tally;
    }

    // The summary row and the log lines: how the walk ended, then every loss.
    void Report(const CTableWalkResult &result, const CTableRowTally &tally, const QString &savedText)
    {
        switch (m_hooks.ending) {
        case CSaverHooks::Ending::Stopped:
            if (m_log)
                m_log->AppendStopEntry(m_table);
            AddRow(QStringLiteral("Saving Aborted"));
            SetStatusLineText(QStringLiteral("Ready"));
            return;
        case CSaverHooks::Ending::DiskSpace:
            if (m_log)
                m_log->AppendFailure(m_table + QStringLiteral(" : saving aborted, disk space is not available; ") +
                                     QString::number(tally.written) + QStringLiteral(" rows were saved"));
            ShowMessageBox(QStringLiteral("Saving aborted ,disk space is not available"), MsgIcon::Error,
                           MsgButtons::Ok);
            g_bStopSaving = 1;
            g_bSaving = 0;
            return;
        case CSaverHooks::Ending::DataFileFailed:
            AddRow(QStringLiteral("Table not Saved"));
            return;
        case CSaverHooks::Ending::Complete:
            break;
        }
        if (result.fixedRowFailed) {
            if (m_log)
                m_log->AppendFailure(m_table +
                                     QStringLiteral(" : a row could not be read; the rows after it were not saved (") +
                                     QString::number(tally.written) + QStringLiteral(" rows saved before it)"));
            AddRow(QStringLiteral("Table not Saved"));
            return;
        }
        if (!g_bSaving)
            return;
        // Every loss is logged with its count and first error, and the header's record count
        // where it differs from the rows saved.
        if (m_log) {
            for (const QString &line : tally.LossLines(m_table, m_bScript))
                m_log->AppendFailure(line);
            for (const CSkippedStretch &stretch : result.skipped)
                m_log->AppendFailure(SkippedStretchText(m_table, stretch));
            for (const QString &line : UniqueRowLines(m_table, result.uniqueRows))
                m_log->AppendFailure(line);
        }
        // Lines the disk did not take leave data files that cannot be trusted, and a data
        // file Load.sql does not name, or a table without its create script, is not loaded:
        // the table is not reported saved.
        if (m_bScript && (tally.refused > 0 || m_bDataFileFailed || m_bLoadLineLost || m_bCreateScriptLost)) {
            AddRow(QStringLiteral("Table not Saved"));
            return;
        }
        // A data file whose rows could not be read leaves the table short whatever the tally.
        if (m_nUnreadDataFiles > 0 && tally.lost() == 0) {
            AddRow(tally.written > 0 ? kPartlySavedText : QStringLiteral("Table not Saved"));
            return;
        }
        AddRow(UnlessDefinitionFaults(TableOutcomeText(tally, savedText), savedText));
    }

    // A definition that disagrees with the table's other files (logged) may have saved
    // wrong columns: the table is not reported saved.
    QString UnlessDefinitionFaults(const QString &status, const QString &savedText) const
    {
        return m_nDefinitionFaults > 0 && status == savedText ? kPartlySavedText : status;
    }

    const QString m_indexPath;
    const int m_nPosition;
    const CTableSaveContext &m_context;
    CADORecordset m_recordset;
    const QString m_table;
    CErrorLog *const m_log;
    const bool m_bScript;
    CDataLineSink m_lineSink;
    // The table as it is recreated, described once: the create statement, the INSERTs' and
    // the load line's column lists format it.
    CRecreatedTable m_recreated;
    // Made once the definition is known (its column list names the INSERTs' columns). The
    // walks below it are destroyed first, as they hold the sink.
    std::unique_ptr<CInsertStatementSink> m_insertSink;
    IRowSink *m_pSink = nullptr;
    QStringList m_dataPaths;
    qsizetype m_nNext = 0;
    bool m_bPartitioned = false;
    int m_nUnreadDataFiles = 0;
    long long m_llHeaderRecords = 0;
    std::unique_ptr<CTableWalk> m_walk;
    CSaverHooks m_hooks;
    long long m_llBufferedLinesLost = 0;
    bool m_bDataFileFailed = false;
    bool m_bLoadLineLost = false;
    bool m_bCreateScriptLost = false;
    bool m_bPrimaryKeyDropped = false;
    int64_t m_nextAutoIncrement = -1;
    QStringList m_definitionFindings;
    int m_nDefinitionFaults = 0;
};

} // namespace

void SaveTableData(const QString &strIndexPath, int, int, int nIndex, const CTableSaveContext &context)
{
    CTableDataSave(strIndexPath, nIndex, context).Run();
}
