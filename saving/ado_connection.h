#pragma once
// One connection to a MySQL server through ODBC. Failures come back as results, never as
// exceptions: a failed open shows the driver's message in an error box (unless told not
// to) and keeps it as the last-error text. The session speaks utf8mb4 in the UTC zone
// (+00:00) with an empty sql_mode; see odbc_text.h for how statement text maps to bytes.
#include "saving/ado_types.h"

#include <QString>
#include <functional>
#include <memory>

class COdbcConnection;

class CADOConnection
{
public:
    CADOConnection();
    virtual ~CADOConnection();

    CADOConnection(const CADOConnection &) = delete;
    CADOConnection &operator=(const CADOConnection &) = delete;

    // Connects with the connection string (empty: the one of the last open) and the user
    // and password, which go to the driver beside the string and are not kept. An open
    // connection is closed first. When the server refuses the string's default database
    // (unknown, or not visible to the user), the connection is made without one. The
    // session runs without SQL-mode checks (sql_mode ''), so stored values go in unchanged.
    BOOL Open(const QString &strConnection, const QString &strUser, const QString &strPassword);
    BOOL IsOpen() const;
    void Close();
    // The shared connection the recordset wrappers run on; empty when there is none.
    std::shared_ptr<COdbcConnection> GetActiveConnection() const;

    // How to make the connection again when the server has dropped it (open it with the
    // run's settings and select the run's database); empty: the connection is not made
    // again. Set for a save run, so a killed connection or a restarted server costs at most
    // the statement that found it gone. Setting it forgets an earlier failed attempt.
    void SetReconnect(std::function<BOOL()> reconnect);
    // Runs the reconnect function, unless there is none, it is already running (a statement
    // of its own failed), or it failed before.
    BOOL Reconnect();
    bool CanReconnect() const;
    // The connection was lost in this run and could not be made again.
    bool ReconnectFailed() const { return m_bReconnectFailed; }

    const QString &GetLastError() const { return m_strLastError; }

    std::shared_ptr<COdbcConnection> m_pConnection;
    QString m_strConnection;
    // Seconds for the login; 0 leaves the driver's default.
    int m_nConnectionTimeout = 0;
    // Whether a failed open shows its message itself; an opener that shows it later (off
    // the UI thread, for a window that may be gone by then) clears it and reads the
    // last-error text.
    bool m_bShowFailure = true;
    QString m_strLastError;

private:
    std::function<BOOL()> m_reconnect;
    bool m_bReconnecting = false;
    bool m_bReconnectFailed = false;
};

// The one connection of a server-mode save run.
extern CADOConnection g_connection;
