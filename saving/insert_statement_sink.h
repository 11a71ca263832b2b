#pragma once
// The server-mode row sink: one INSERT statement per row,
//   Insert Into `table` Values(_binary'text',NULL,'12.5',...);
// run through the recordset with mode 1. The table name is a quoted identifier (backquotes
// doubled, UTF-8); values from the file are _binary'...' with ' and \ escaped by a backslash
// and a zero byte written as \0, so every byte of a value reaches the server unconverted.
// The introducer is left out where it changes nothing: for the program's own renderings of
// numbers, dates and times, and for ASCII strings of character sets that read ASCII as
// ASCII. A
// refused statement sets g_bInsertFailed (the recordset keeps the server's message).
#include "saving/ado_types.h"
#include "tablefiles/decode/row_sink.h"

#include <QString>
#include <functional>
#include <string>

class CADORecordset;

class CInsertStatementSink : public IRowSink
{
public:
    using StatementRunner = std::function<BOOL(const QString &statement)>;

    // columnList, when given, names the columns the values are for: "(`a`,`b`)".
    CInsertStatementSink(CADORecordset *recordset, const QString &tableName, const QString &columnList = QString());
    // Runs each statement through runner instead (tests, tools).
    CInsertStatementSink(StatementRunner runner, const QString &tableName, const QString &columnList = QString());

    void BeginRow(int rowIndex) override;
    void Value(std::string_view saved, std::string_view shown, CellKind kind) override;
    void Null(std::string_view shown) override;
    void NoValue(std::string_view shown) override;
    void EndRow() override;
    void AbandonRow() override;

    // Called with the server's message when it refuses a row's statement (recordset runs
    // only); true sends the statement once more: the handler changed the table so that it
    // may take the row.
    using RefusalHandler = std::function<bool(const QString &error)>;
    void SetRefusalHandler(RefusalHandler handler) { m_onRefusal = std::move(handler); }

    const std::string &statement() const { return m_sql; }
    long long statementsRun() const { return m_nRun; }
    long long statementsFailed() const { return m_nFailed; }

    // "Insert Into `name` Values(" for a table name (backquotes doubled).
    static std::string StatementHead(const QString &tableName, const QString &columnList = QString());
    // Appends value quoted: _binary'...' (or '...' without the introducer) with ' \ and the
    // zero byte escaped.
    static void AppendQuoted(std::string &out, std::string_view value, bool introducer = true);
    // True when no byte of value is above 0x7F.
    static bool IsAscii(std::string_view value);

private:
    void Separator();

    StatementRunner m_runner;
    RefusalHandler m_onRefusal;
    CADORecordset *m_pRecordset = nullptr; // runs the statement bytes directly when set
    std::string m_head;
    std::string m_sql;
    int m_nCells = 0;
    long long m_nRun = 0;
    long long m_nFailed = 0;
};
