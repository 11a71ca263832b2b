#pragma once
// Runs one SQL statement at a time on a connection and reads named fields of its result
// as text. Failures come back as results; the driver's or server's message stays in
// m_strLastError and nothing is shown. TRUE from a run means the server accepted the
// statement. A wrapper is used by one thread at a time; several wrappers may share one
// connection as long as they take turns.
#include "saving/ado_types.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <string>

class CADOConnection;
class COdbcConnection;
class COdbcStatement;

class CADORecordset
{
public:
    CADORecordset();
    explicit CADORecordset(CADOConnection *pConnection);
    virtual ~CADORecordset();

    CADORecordset(const CADORecordset &) = delete;
    CADORecordset &operator=(const CADORecordset &) = delete;

    // Runs the statement (empty: the previous one) on the connection, which the wrapper
    // adopts when it has none yet. Modes 0 and 1: a statement; 2: a table name; 3: a stored
    // procedure name; any other mode runs nothing and returns FALSE.
    BOOL OpenEx(const std::shared_ptr<COdbcConnection> &pConnection, const QString &strQuery, int nMode);
    // OpenEx on the wrapper's own connection; FALSE without one.
    BOOL Open(const QString &strQuery, int nMode);
    // Runs a statement given as its bytes that returns no rows (a stream of INSERT
    // statements), without the text conversions of Open. The statement is not kept as
    // m_strQuery. TRUE when the server accepted it.
    BOOL RunNoRowsStatement(const std::string &statement);
    // Collects the named field of all remaining rows into m_arrColumnValues (one text per
    // row, NULL as empty). TRUE when the rows ran out (m_strLastError then says there is no
    // current record); FALSE when there is no result or no such field.
    BOOL ReadColumn(const QString &strFieldName);
    // The named field of the current row (empty for NULL), also kept in m_strFieldValue.
    // Field names match whatever their case. On failure strValue is left as it was.
    BOOL GetFieldValue(const QString &strFieldName, QString &strValue);
    BOOL IsOpen() const;
    void Close();

    const QString &GetLastError() const { return m_strLastError; }

    std::unique_ptr<COdbcStatement> m_pRecordset;
    std::shared_ptr<COdbcConnection> m_pConnection;
    QString m_strQuery;
    QString m_strFieldValue;
    QStringList m_arrColumnValues;
    QString m_strLastError;

private:
    // Runs the statement bytes; when they fail because the server dropped the connection and
    // the owning connection can make it again, runs them once more on the new one.
    BOOL Run(const std::shared_ptr<COdbcConnection> &pConnection, const std::string &statement, bool withRows);
    // After a failed statement: whether the connection is gone (it cannot run even an empty
    // statement).
    bool ConnectionLost(const std::shared_ptr<COdbcConnection> &pConnection);
    // Keeps the error text without the driver's prefix; returns FALSE.
    BOOL Fail(const QString &text);
    // The result's column named strFieldName; -1 (the failure kept) when there is no result
    // or no such column.
    int ResultColumn(const QString &strFieldName);

    // The connection wrapper this one was built on; it knows how to make the connection again.
    CADOConnection *m_pOwner = nullptr;
};
