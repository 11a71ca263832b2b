/*
 * Runs one statement at a time on a shared COdbcConnection and reads its whole result into memory:
 * column names, then rows of optional byte arrays in which an absent value stands for SQL NULL.
 * The statement handle is kept between runs and replaced when the connection changes or its
 * generation has ended. Each executed statement has its cursor closed before Execute returns, so
 * the handle is ready again while the caller walks the stored rows.
 */
#include "saving/odbc_statement.h"

#include "saving/odbc_text.h"

#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <climits>

namespace {

// Lists the character and binary SQL types whose columns are fetched as raw bytes.
bool IsTextOrBytes(SQLSMALLINT type)
{
    switch (type) {
    case SQL_CHAR:
    case SQL_VARCHAR:
    case SQL_LONGVARCHAR:
    case SQL_WCHAR:
    case SQL_WVARCHAR:
    case SQL_WLONGVARCHAR:
    case SQL_BINARY:
    case SQL_VARBINARY:
    case SQL_LONGVARBINARY:
        return true;
    default:
        return false;
    }
}

OdbcError StatementError(SQLHSTMT statement, SQLRETURN rc)
{
    // An invalid handle carries no diagnostic record, so a fixed text stands in for it.
    if (rc == SQL_INVALID_HANDLE)
        return OdbcError{QStringLiteral("The statement handle is not valid."), 0};
    return OdbcDiagnostic(SQL_HANDLE_STMT, statement);
}

} // namespace

COdbcStatement::~COdbcStatement()
{
    ReleaseHandle();
}

void COdbcStatement::ReleaseHandle()
{
    // The connection skips a handle whose generation has ended, so one already freed by Disconnect
    // is not freed twice.
    if (m_connection && m_hStmt)
        m_connection->FreeStatement(m_hStmt, m_nGeneration);
    m_hStmt = nullptr;
    m_connection.reset();
}

void COdbcStatement::Close()
{
    // Only the stored result is discarded; the statement handle stays for the next Execute.
    m_bHasResult = false;
    m_columns.clear();
    m_rows.clear();
    m_nCurrentRow = 0;
}

void COdbcStatement::MoveNext()
{
    if (HasCurrentRow())
        ++m_nCurrentRow;
}

int COdbcStatement::ColumnIndex(const QString &name) const
{
    for (qsizetype i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].compare(name, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    return -1;
}

bool COdbcStatement::Execute(const std::shared_ptr<COdbcConnection> &connection, const std::string &statement,
                             OdbcError &error, bool withRows)
{
    // Old rows are cleared first, so a failed run leaves no result behind.
    Close();
    if (!connection) {
        error = OdbcError{QStringLiteral("There is no connection to run the statement on."), 0};
        return false;
    }
    // A new handle is needed when none is held, when another connection is given, or when a
    // Disconnect since the last run has freed the held one.
    if (m_connection != connection || !m_hStmt || connection->Generation() != m_nGeneration) {
        ReleaseHandle();
        std::uint64_t generation = 0;
        void *handle = connection->AllocStatement(generation, error);
        if (!handle)
            return false;
        m_connection = connection;
        m_hStmt = handle;
        m_nGeneration = generation;
    }
    // The length goes to SQLExecDirect as a SQLINTEGER; notSent tells the caller the connection is
    // untouched.
    if (statement.size() > static_cast<size_t>(INT_MAX)) {
        error = OdbcError{QStringLiteral("The statement is too long to send."), 0, true};
        return false;
    }
    // The server drops the connection on a packet longer than its max_allowed_packet, and
    // every later statement would fail with it: such a statement is refused here instead.
    if (const long long limit = connection->MaxStatementBytes();
        limit > 0 && static_cast<long long>(statement.size()) > limit) {
        error = OdbcError{QStringLiteral("The statement of %1 bytes was not sent: the server takes at most %2 bytes "
                                         "in one statement (the limit its max_allowed_packet sets). Raise "
                                         "max_allowed_packet on the server, or save in Batch File Mode, to keep it.")
                              .arg(static_cast<qulonglong>(statement.size()))
                              .arg(limit),
                          0, true};
        return false;
    }

    SQLHSTMT hStmt = m_hStmt;
    // The length is given, so zero bytes and any other byte go through unchanged.
    const SQLRETURN rc = SQLExecDirect(hStmt, reinterpret_cast<SQLCHAR *>(const_cast<char *>(statement.data())),
                                       static_cast<SQLINTEGER>(statement.size()));
    // SQL_NO_DATA counts as success: ODBC 3 returns it for a searched UPDATE or DELETE that
    // affects no rows.
    if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA) {
        error = StatementError(hStmt, rc);
        SQLFreeStmt(hStmt, SQL_CLOSE);
        return false;
    }
    const bool ok = withRows ? ReadResult(error) : true;
    // The cursor is closed on every path so the same handle can run the next statement; a failed
    // read also drops the rows stored so far.
    SQLFreeStmt(hStmt, SQL_CLOSE);
    if (!ok)
        Close();
    return ok;
}

bool COdbcStatement::ReadResult(OdbcError &error)
{
    SQLHSTMT hStmt = m_hStmt;
    SQLSMALLINT columns = 0;
    SQLRETURN rc = SQLNumResultCols(hStmt, &columns);
    if (!SQL_SUCCEEDED(rc)) {
        error = StatementError(hStmt, rc);
        return false;
    }
    if (columns <= 0)
        return true; // a statement without rows

    std::vector<SQLSMALLINT> targetTypes;
    for (SQLSMALLINT c = 1; c <= columns; ++c) {
        char name[512] = {};
        SQLSMALLINT nameLength = 0;
        SQLSMALLINT type = 0;
        SQLULEN size = 0;
        SQLSMALLINT digits = 0;
        SQLSMALLINT nullable = 0;
        rc = SQLDescribeCol(hStmt, c, reinterpret_cast<SQLCHAR *>(name), sizeof name, &nameLength, &type, &size,
                            &digits, &nullable);
        if (!SQL_SUCCEEDED(rc)) {
            error = StatementError(hStmt, rc);
            return false;
        }
        // A name longer than the 512-byte buffer is cut to the 511 bytes the driver put in it.
        m_columns << ResultText(name, std::min<qsizetype>(nameLength, sizeof name - 1));
        // Text and bytes come as they are; other types as the driver's text of the value.
        targetTypes.push_back(IsTextOrBytes(type) ? SQL_C_BINARY : SQL_C_CHAR);
    }

    std::vector<char> chunk(65536);
    for (;;) {
        rc = SQLFetch(hStmt);
        if (rc == SQL_NO_DATA)
            break;
        if (!SQL_SUCCEEDED(rc)) {
            error = StatementError(hStmt, rc);
            return false;
        }
        std::vector<std::optional<QByteArray>> row(static_cast<size_t>(columns));
        for (SQLSMALLINT c = 1; c <= columns; ++c) {
            const SQLSMALLINT target = targetTypes[static_cast<size_t>(c - 1)];
            // Character data ends with a terminator that is not part of the value.
            const SQLLEN room = static_cast<SQLLEN>(chunk.size()) - (target == SQL_C_CHAR ? 1 : 0);
            QByteArray value;
            bool isNull = false;
            for (;;) {
                SQLLEN indicator = 0;
                // Each call returns the next part of the column's value, and the indicator gives
                // the length still to come, or SQL_NO_TOTAL when that is unknown.
                rc = SQLGetData(hStmt, c, target, chunk.data(), static_cast<SQLLEN>(chunk.size()), &indicator);
                if (rc == SQL_NO_DATA)
                    break;
                if (!SQL_SUCCEEDED(rc)) {
                    error = StatementError(hStmt, rc);
                    return false;
                }
                // A NULL leaves the row's slot absent, while an empty string gives an empty but
                // present array.
                if (indicator == SQL_NULL_DATA) {
                    isNull = true;
                    break;
                }
                // SQL_SUCCESS_WITH_INFO here means the chunk was filled and more follows.
                const SQLLEN got = (indicator == SQL_NO_TOTAL || indicator > room) ? room : indicator;
                // A 100000-byte binary value takes two calls. The first reports 100000, more than
                // the 65536 bytes of room, so 65536 are kept. The second reports 34464 and ends
                // with SQL_SUCCESS. A character column keeps 65535 bytes per full chunk.
                value.append(chunk.data(), static_cast<qsizetype>(got));
                if (rc == SQL_SUCCESS)
                    break;
            }
            if (!isNull)
                row[static_cast<size_t>(c - 1)] = std::move(value);
        }
        m_rows.push_back(std::move(row));
    }
    m_bHasResult = true;
    // A stored result always starts at its first row.
    m_nCurrentRow = 0;
    return true;
}
