#include "saving/ado_connection.h"

#include "platform/message_box.h"
#include "platform/status_line.h"
#include "saving/odbc_connection.h"
#include "saving/odbc_connection_string.h"
#include "saving/odbc_statement.h"
#include "saving/odbc_text.h"

#include <QStringList>
#include <algorithm>
#include <cstring>
#include <string.h>

CADOConnection g_connection;

namespace {

// The driver's own prefix, removed from the texts the user sees.
const QString kConnectionErrorPrefix = QStringLiteral("[MySQL][ODBC 5.1 Driver]");

const QStringList kCharsetKeys = {QStringLiteral("CHARSET")};
const QStringList kDatabaseKeys = {QStringLiteral("DATABASE"), QStringLiteral("DB")};

// The server's refusals of a default database: unknown, and (to a user who may not see it)
// access denied.
constexpr int kUnknownDatabase = 1049;
constexpr int kDatabaseAccessDenied = 1044;

// The string the driver receives: the connection string, the credentials in braces and,
// unless the string names one, the utf8mb4 character set, in which names and definitions
// keep their meaning (values travel with the _binary introducer, so their bytes still reach
// the server unconverted). The buffer is wiped as soon as the driver has read it.
bool ConnectWith(COdbcConnection &connection, const QString &strConnection, const QString &strUser,
                 const QString &strPassword, int timeout, OdbcError &error)
{
    std::string text;
    StatementBytes(strConnection, text);
    std::string full;
    full.reserve(text.size() + 64 + 2 * static_cast<size_t>(strUser.size() + strPassword.size()) * 4);
    full = text;
    while (!full.empty() && (full.back() == ';' || full.back() == ' '))
        full.pop_back();
    AppendBracedConnectionAttribute(full, "UID", strUser);
    AppendBracedConnectionAttribute(full, "PWD", strPassword);
    if (!HasConnectionAttribute(strConnection, kCharsetKeys))
        full += ";CHARSET=utf8mb4";
    const bool ok = connection.Connect(full, timeout, error);
    explicit_bzero(full.data(), full.size());
    return ok;
}

} // namespace

CADOConnection::CADOConnection()
    : m_pConnection(std::make_shared<COdbcConnection>())
{
}

CADOConnection::~CADOConnection()
{
    Close();
    m_pConnection.reset();
    m_strConnection.clear();
    m_strLastError.clear();
}

BOOL CADOConnection::Open(const QString &strConnection, const QString &strUser, const QString &strPassword)
{
    if (IsOpen())
        Close();
    if (!strConnection.isEmpty())
        m_strConnection = strConnection;

    auto fail = [this](const QString &text) {
        SetStatusLineText(QStringLiteral("Ready"));
        m_strLastError = WithoutDriverPrefixes(text, kConnectionErrorPrefix);
        if (m_bShowFailure)
            ShowMessageBox(m_strLastError, MsgIcon::Error, MsgButtons::Ok);
        return FALSE;
    };
    if (!m_pConnection)
        return fail(QStringLiteral("The database client is not available."));

    SetStatusLineText(QStringLiteral("Please wait while connecting to MySQL Server..."));
    OdbcError error;
    bool ok = ConnectWith(*m_pConnection, m_strConnection, strUser, strPassword, m_nConnectionTimeout, error);
    if (!ok && (error.nativeError == kUnknownDatabase || error.nativeError == kDatabaseAccessDenied) &&
        HasConnectionAttribute(m_strConnection, kDatabaseKeys)) {
        // The default database is only where the connection lands; every statement of the
        // program names its own database. A server without it is still usable.
        OdbcError retryError;
        ok = ConnectWith(*m_pConnection, RemoveConnectionAttributes(m_strConnection, kDatabaseKeys), strUser,
                         strPassword, m_nConnectionTimeout, retryError);
        if (!ok)
            error = retryError;
    }
    if (!ok)
        return fail(error.text);
    // The rows of damaged tables hold values a strict server refuses (an ENUM's error value
    // 0, a zero date, a number out of its column's range). Those values are what the files
    // hold, so the session takes them as they are instead of losing whole rows.
    COdbcStatement session;
    OdbcError sessionError;
    session.Execute(m_pConnection, std::string("SET SESSION sql_mode=''"), sessionError);
    // TIMESTAMP values are saved as UTC texts; a session in any other zone would shift them.
    session.Execute(m_pConnection, std::string("SET SESSION time_zone='+00:00'"), sessionError);
    // The server reads a statement into a buffer of net_buffer_length bytes, grown up to
    // max_allowed_packet: the statement and its command byte must stay below the larger.
    if (session.Execute(m_pConnection, std::string("SELECT @@max_allowed_packet, @@net_buffer_length"), sessionError) &&
        session.HasCurrentRow() && session.Value(0) && session.Value(1)) {
        const long long packet = std::max(session.Value(0)->toLongLong(), session.Value(1)->toLongLong());
        if (packet > 2)
            m_pConnection->SetMaxStatementBytes(packet - 2);
    }
    SetStatusLineText(QStringLiteral("Ready"));
    return TRUE;
}

BOOL CADOConnection::IsOpen() const
{
    return m_pConnection && m_pConnection->IsConnected() ? TRUE : FALSE;
}

void CADOConnection::Close()
{
    if (IsOpen())
        m_pConnection->Disconnect();
}

std::shared_ptr<COdbcConnection> CADOConnection::GetActiveConnection() const
{
    return m_pConnection;
}

void CADOConnection::SetReconnect(std::function<BOOL()> reconnect)
{
    m_reconnect = std::move(reconnect);
    m_bReconnectFailed = false;
}

bool CADOConnection::CanReconnect() const
{
    return m_reconnect && !m_bReconnecting && !m_bReconnectFailed;
}

BOOL CADOConnection::Reconnect()
{
    if (!CanReconnect())
        return FALSE;
    m_bReconnecting = true;
    const BOOL ok = m_reconnect();
    m_bReconnecting = false;
    // A server that could not be reached once is not tried again in this run: every attempt
    // may wait out the login time, and the run would seem to hang.
    m_bReconnectFailed = !ok;
    return ok;
}
