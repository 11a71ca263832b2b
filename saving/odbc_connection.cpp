/*
 * Manages one ODBC environment and connection handle pair behind a mutex, together with the list
 * of statement handles allocated on it. Connect and AllocStatement create the pair on demand
 * through EnsureHandles. Disconnect frees every listed statement, ends the session and raises the
 * generation, which turns later FreeStatement calls for older handles into no-ops. The pair itself
 * is freed only by the destructor, so a reconnect reuses it.
 */
#include "saving/odbc_connection.h"

#include "saving/odbc_text.h"

#include <sql.h>
#include <sqlext.h>

#include <algorithm>

OdbcError OdbcDiagnostic(short handleType, void *handle)
{
    OdbcError error;
    if (!handle)
        return error;
    SQLCHAR state[6] = {};
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    std::string message(1024, '\0');
    // Only the first diagnostic record is read, into a 1024-byte buffer; a failed read, like a
    // null handle, leaves the error empty.
    SQLRETURN rc = SQLGetDiagRec(handleType, handle, 1, state, &native, reinterpret_cast<SQLCHAR *>(message.data()),
                                 static_cast<SQLSMALLINT>(message.size()), &length);
    // length reports the full message size: a 1500-byte message comes back cut, so the second call
    // uses a 1501-byte buffer, the extra byte for the terminator.
    if (rc == SQL_SUCCESS_WITH_INFO && length >= static_cast<SQLSMALLINT>(message.size())) {
        // Too long for the buffer: ask again with room for all of it.
        message.assign(static_cast<size_t>(length) + 1, '\0');
        rc = SQLGetDiagRec(handleType, handle, 1, state, &native, reinterpret_cast<SQLCHAR *>(message.data()),
                           static_cast<SQLSMALLINT>(message.size()), &length);
    }
    if (!SQL_SUCCEEDED(rc))
        return error;
    const qsizetype count = std::min<qsizetype>(length, static_cast<qsizetype>(message.size()) - 1);
    error.text = MessageText(message.data(), count);
    error.nativeError = static_cast<int>(native);
    return error;
}

COdbcConnection::~COdbcConnection()
{
    // Disconnect runs before the lock is taken because it locks the same non-recursive mutex
    // itself. The connection handle is freed before the environment it was allocated from.
    Disconnect();
    std::lock_guard lock(m_mutex);
    if (m_hDbc)
        SQLFreeHandle(SQL_HANDLE_DBC, m_hDbc);
    if (m_hEnv)
        SQLFreeHandle(SQL_HANDLE_ENV, m_hEnv);
    m_hDbc = m_hEnv = nullptr;
}

bool COdbcConnection::EnsureHandles(OdbcError &error)
{
    if (!m_hEnv) {
        SQLHENV env = SQL_NULL_HENV;
        if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env))) {
            error.text = QStringLiteral("The ODBC driver manager could not be initialised.");
            return false;
        }
        // ODBC 3 behaviour has to be declared on the environment before a connection handle is
        // allocated from it.
        SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        m_hEnv = env;
    }
    if (!m_hDbc) {
        SQLHDBC dbc = SQL_NULL_HDBC;
        if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, m_hEnv, &dbc))) {
            error = OdbcDiagnostic(SQL_HANDLE_ENV, m_hEnv);
            return false;
        }
        m_hDbc = dbc;
    }
    return true;
}

bool COdbcConnection::Connect(const std::string &connection, int loginTimeout, OdbcError &error)
{
    Disconnect();
    std::lock_guard lock(m_mutex);
    // The length goes to the driver as a SQLSMALLINT, so a longer string could not be described.
    if (connection.size() > 32767) {
        error.text = QStringLiteral("The connection string is too long.");
        return false;
    }
    if (!EnsureHandles(error))
        return false;
    // The timeout must be set before SQLDriverConnect to apply to this login.
    if (loginTimeout != 0)
        SQLSetConnectAttr(m_hDbc, SQL_ATTR_LOGIN_TIMEOUT,
                          reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(loginTimeout)), 0);
    // No completed string is asked for: it would hold the password.
    const SQLRETURN rc = SQLDriverConnect(m_hDbc, nullptr, reinterpret_cast<SQLCHAR *>(const_cast<char *>(connection.data())),
                                          static_cast<SQLSMALLINT>(connection.size()),
                                          nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
    if (!SQL_SUCCEEDED(rc)) {
        error = OdbcDiagnostic(SQL_HANDLE_DBC, m_hDbc);
        return false;
    }
    m_bConnected = true;
    return true;
}

void COdbcConnection::Disconnect()
{
    std::lock_guard lock(m_mutex);
    for (void *statement : m_statements)
        SQLFreeHandle(SQL_HANDLE_STMT, statement);
    m_statements.clear();
    // Raising the generation marks every handle freed above as gone for its holders. The statement
    // limit is forgotten because it belonged to the ended session.
    ++m_nGeneration;
    m_nMaxStatementBytes = 0;
    if (m_bConnected && m_hDbc)
        SQLDisconnect(m_hDbc);
    m_bConnected = false;
}

bool COdbcConnection::IsConnected() const
{
    std::lock_guard lock(m_mutex);
    return m_bConnected;
}

void *COdbcConnection::AllocStatement(std::uint64_t &generation, OdbcError &error)
{
    std::lock_guard lock(m_mutex);
    if (!EnsureHandles(error))
        return nullptr;
    SQLHSTMT statement = SQL_NULL_HSTMT;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, m_hDbc, &statement))) {
        error = OdbcDiagnostic(SQL_HANDLE_DBC, m_hDbc);
        return nullptr;
    }
    m_statements.push_back(statement);
    generation = m_nGeneration;
    return statement;
}

void COdbcConnection::FreeStatement(void *statement, std::uint64_t generation)
{
    std::lock_guard lock(m_mutex);
    // A handle of an older generation was already freed by Disconnect, and one missing from the
    // list is not this connection's to free, so neither is freed here.
    if (!statement || generation != m_nGeneration)
        return;
    auto it = std::find(m_statements.begin(), m_statements.end(), statement);
    if (it == m_statements.end())
        return;
    m_statements.erase(it);
    SQLFreeHandle(SQL_HANDLE_STMT, statement);
}

std::uint64_t COdbcConnection::Generation() const
{
    std::lock_guard lock(m_mutex);
    return m_nGeneration;
}

long long COdbcConnection::MaxStatementBytes() const
{
    std::lock_guard lock(m_mutex);
    return m_nMaxStatementBytes;
}

void COdbcConnection::SetMaxStatementBytes(long long bytes)
{
    std::lock_guard lock(m_mutex);
    m_nMaxStatementBytes = bytes;
}
