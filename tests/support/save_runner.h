#pragma once
// Runs the table-data saver the way the saving thread does, without the dialog: the run's
// globals set, "Load.sql" and "ErrorLog.txt" open, the summary rows collected. Restores the
// globals when it ends.
#include "saving/error_log.h"

#include <QString>
#include <QStringList>

class CTableDefinition;
class CADOConnection;

class CSaveRun
{
public:
    // mode 1: script files into folder (Load.sql created there); mode 2: the server through
    // connection (folder still takes ErrorLog.txt).
    CSaveRun(int mode, const QString &folder, CADOConnection *connection = nullptr);
    ~CSaveRun();

    // Saves the table of indexPath with definition already loaded; returns its summary row
    // text(s), "status" per row.
    QStringList SaveTable(const QString &indexPath, CTableDefinition &definition, int position = 0);
    // Closes Load.sql and the error log (idempotent); their bytes can be read afterwards.
    void Finish();

    QStringList rows; // "position|name|status"
    CErrorLog errorLog;

private:
    CADOConnection *m_connection;
    bool m_finished = false;
};

// The error log's text (16-bit little-endian units).
QString ReadErrorLog(const QString &path);

// The load lines of folder/Load.sql: its bytes between the lines that set the loading
// session and the lines that put it back (each checked); empty when the file is missing.
QByteArray LoadScriptLines(const QString &folder);
