#pragma once
// One statement handle and the rows of the last result it produced. A run reads the whole
// result into memory and closes the cursor at once (a static, client-side result), so the
// handle is free for the next statement and fields can be read in any order, repeatedly.
#include "saving/odbc_connection.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class COdbcStatement
{
public:
    COdbcStatement() = default;
    ~COdbcStatement();

    COdbcStatement(const COdbcStatement &) = delete;
    COdbcStatement &operator=(const COdbcStatement &) = delete;

    // Runs the statement text (bytes, zero bytes allowed) on the connection; false with
    // error when the driver or the server refused it. The handle of an earlier run is
    // reused while it belongs to the same, still open connection.
    // withRows false: the caller expects no rows (an INSERT), so no result is looked for;
    // a result it had anyway is discarded.
    bool Execute(const std::shared_ptr<COdbcConnection> &connection, const std::string &statement, OdbcError &error,
                 bool withRows = true);
    // Forgets the result.
    void Close();
    // A buffer for the caller to build the next statement's bytes in, kept between runs so
    // a stream of statements reuses its memory.
    std::string &Buffer() { return m_buffer; }

    // A result with columns is open from a successful run that returned one until Close.
    bool HasResult() const { return m_bHasResult; }
    // The current row exists (not past the end of the result).
    bool HasCurrentRow() const { return m_bHasResult && m_nCurrentRow < m_rows.size(); }
    void MoveNext();
    // Index of the named column (case-insensitive, like the client's field lookup); -1 when
    // the result has no such column.
    int ColumnIndex(const QString &name) const;
    // The current row's value of a column; nullopt for NULL.
    const std::optional<QByteArray> &Value(int column) const { return m_rows[m_nCurrentRow][static_cast<size_t>(column)]; }

private:
    void ReleaseHandle();
    bool ReadResult(OdbcError &error);

    std::shared_ptr<COdbcConnection> m_connection; // the connection the handle belongs to
    void *m_hStmt = nullptr;
    std::uint64_t m_nGeneration = 0;
    std::string m_buffer;

    bool m_bHasResult = false;
    QStringList m_columns;
    std::vector<std::vector<std::optional<QByteArray>>> m_rows;
    size_t m_nCurrentRow = 0;
};
