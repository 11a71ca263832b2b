/*
 * Drives the program's table saver from tests. CSaveRun sets the global save state and opens its
 * output files when it is built, and resets that state when it is destroyed. SaveTable collects
 * the summary rows added by one call and returns their statuses. Finish closes the files only
 * once.
 */
#include "support/save_runner.h"

#include "platform/file_names.h"
#include "saving/save_settings.h"
#include "saving/table_data_saver.h"

#include <QFile>

CSaveRun::CSaveRun(int mode, const QString &folder, CADOConnection *connection) : m_connection(connection)
{
    g_nSaveMode = mode;
    g_strSaveFolder = folder;
    g_bStopSaving = 0;
    g_bSaving = 1;
    g_bInsertFailed = 0;
    // Only mode 1 writes a Load.sql, opened as text.
    if (mode == 1)
        g_fileLoadScript.Open(PathJoin(folder, QStringLiteral("Load.sql")), COneByteFile::Text);
    errorLog.Open(PathJoin(folder, QStringLiteral("ErrorLog.txt")));
}

CSaveRun::~CSaveRun()
{
    // Finish runs at most once, so calling it before destruction is harmless.
    Finish();
    g_nSaveMode = 0;
    g_strSaveFolder.clear();
    g_bSaving = 0;
    g_bStopSaving = 0;
    g_bInsertFailed = 0;
}

QStringList CSaveRun::SaveTable(const QString &indexPath, CTableDefinition &definition, int position)
{
    // Only rows added after this point belong to this call.
    const int before = rows.size();
    CTableSaveContext context;
    context.definition = &definition;
    context.connection = m_connection;
    context.errorLog = &errorLog;
    context.addSummaryRow = [this](int pos, const QString &name, const QString &status) {
        rows << QString::number(pos) + QLatin1Char('|') + name + QLatin1Char('|') + status;
    };
    SaveTableData(indexPath, 2, 0x20, position, context);
    QStringList statuses;
    for (int i = before; i < rows.size(); ++i)
        statuses << rows[i].section(QLatin1Char('|'), 2);
    return statuses;
}

void CSaveRun::Finish()
{
    if (m_finished)
        return;
    m_finished = true;
    g_fileLoadScript.Close();
    g_fileInsertData.Close();
    errorLog.Close();
}

QString ReadErrorLog(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray bytes = f.readAll();
    QString text;
    // The log is read as UTF-16 little-endian pairs: bytes 41 00 give 'A'. An odd trailing byte is
    // dropped.
    for (int i = 0; i + 1 < bytes.size(); i += 2)
        text += QChar(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                            (static_cast<unsigned char>(bytes[i + 1]) << 8)));
    return text;
}
