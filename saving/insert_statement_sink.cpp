#include "saving/insert_statement_sink.h"

#include "saving/ado_recordset.h"
#include "saving/odbc_text.h"
#include "saving/save_settings.h"

#include <cstdint>
#include <cstring>

CInsertStatementSink::CInsertStatementSink(CADORecordset *recordset, const QString &tableName,
                                           const QString &columnList)
    : CInsertStatementSink(
          [recordset](const QString &statement) -> BOOL {
              return recordset ? recordset->Open(statement, 1) : FALSE;
          },
          tableName, columnList)
{
    m_pRecordset = recordset;
}

CInsertStatementSink::CInsertStatementSink(StatementRunner runner, const QString &tableName,
                                           const QString &columnList)
    : m_runner(std::move(runner)), m_head(StatementHead(tableName, columnList))
{
}

std::string CInsertStatementSink::StatementHead(const QString &tableName, const QString &columnList)
{
    std::string head = "Insert Into `";
    // The session reads names as UTF-8.
    const QByteArray name = tableName.toUtf8();
    for (char c : name) {
        if (c == '`')
            head.push_back('`');
        head.push_back(c);
    }
    head.append("` ");
    if (!columnList.isEmpty()) {
        // Column names go as the CREATE statement sent them: their file bytes.
        std::string columns;
        StatementBytes(columnList, columns);
        head.append(columns);
        head.push_back(' ');
    }
    head.append("Values(");
    return head;
}

bool CInsertStatementSink::IsAscii(std::string_view value)
{
    uint64_t high = 0;
    size_t i = 0;
    for (; i + 8 <= value.size(); i += 8) {
        uint64_t word;
        std::memcpy(&word, value.data() + i, 8);
        high |= word;
    }
    for (; i < value.size(); ++i)
        high |= static_cast<unsigned char>(value[i]);
    return (high & 0x8080808080808080ULL) == 0;
}

void CInsertStatementSink::AppendQuoted(std::string &out, std::string_view value, bool introducer)
{
    // The session reads text as utf8mb4; the introducer makes the server take the value's
    // bytes as they are and store them unconverted in a column of any character set.
    if (introducer)
        out.append("_binary");
    out.push_back('\'');
    size_t run = 0;
    for (size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if (c != '\'' && c != '\\' && c != '\0')
            continue;
        out.append(value.data() + run, i - run);
        out.push_back('\\');
        out.push_back(c == '\0' ? '0' : c);
        run = i + 1;
    }
    out.append(value.data() + run, value.size() - run);
    out.push_back('\'');
}

void CInsertStatementSink::BeginRow(int)
{
    m_sql = m_head;
    m_nCells = 0;
}

void CInsertStatementSink::Separator()
{
    if (m_nCells++ > 0)
        m_sql.push_back(',');
}

void CInsertStatementSink::Value(std::string_view saved, std::string_view, CellKind kind)
{
    Separator();
    if (kind == CellKind::Literal) {
        m_sql.append(saved);
    } else if (kind == CellKind::Rendered) {
        // The program's own ASCII text reads the same in every character set, so it goes
        // without the introducer: the server looks the introducer's character set up by name
        // for every value, which costs it more than the whole value.
        m_sql.push_back('\'');
        m_sql.append(saved);
        m_sql.push_back('\'');
    } else if (kind == CellKind::Utf8Text) {
        // The session reads text as utf8mb4, which is what the value is.
        AppendQuoted(m_sql, saved, false);
    } else {
        // An ASCII string of a column whose character set reads ASCII as ASCII arrives the
        // same without the introducer, and the server is spared its look-up.
        AppendQuoted(m_sql, saved, kind != CellKind::AsciiText || !IsAscii(saved));
    }
}

void CInsertStatementSink::Null(std::string_view)
{
    Separator();
    m_sql.append("NULL");
}

void CInsertStatementSink::NoValue(std::string_view)
{
    // What an empty field of a data line loads as; an empty unquoted value would make the
    // whole statement a syntax error.
    Separator();
    m_sql.append("''");
}

void CInsertStatementSink::EndRow()
{
    m_sql.append(");");
    ++m_nRun;
    BOOL ok = FALSE;
    try {
        if (m_pRecordset) {
            ok = m_pRecordset->RunNoRowsStatement(m_sql);
            if (!ok && m_onRefusal && m_onRefusal(m_pRecordset->m_strLastError))
                ok = m_pRecordset->RunNoRowsStatement(m_sql);
        }
        else
            ok = m_runner ? m_runner(QString::fromLatin1(m_sql.data(), static_cast<qsizetype>(m_sql.size()))) : FALSE;
    } catch (...) {
        ok = FALSE;
    }
    if (!ok) {
        ++m_nFailed;
        g_bInsertFailed = 1;
    }
    m_nCells = 0;
}

void CInsertStatementSink::AbandonRow()
{
    m_sql.clear();
    m_nCells = 0;
}
