#include "saving/ado_recordset.h"

#include "saving/ado_connection.h"
#include "saving/odbc_statement.h"
#include "saving/odbc_text.h"

namespace {

// The driver's and server's prefix, removed from the kept error text.
const QString kRecordsetErrorPrefix = QStringLiteral("[MySQL][ODBC 5.1 Driver][mysqld-6.0.8-alpha-community]");

const QString kNoRecordset = QStringLiteral("The recordset object is not available.");
const QString kNoResult = QStringLiteral("The recordset holds no result: the last statement returned no rows or failed.");
const QString kNoCurrentRecord = QStringLiteral("There is no current record: the result has no rows left.");

// The white space of the C locale, as a statement's leading space is understood.
bool IsLeadingSpace(QChar c)
{
    switch (c.unicode()) {
    case u' ':
    case u'\t':
    case u'\n':
    case u'\v':
    case u'\f':
    case u'\r':
        return true;
    default:
        return false;
    }
}

QString QuotedName(const QString &name)
{
    QString quoted = name;
    quoted.replace(u'`', QStringLiteral("``"));
    return u'`' + quoted + u'`';
}

} // namespace

CADORecordset::CADORecordset()
    : m_pRecordset(std::make_unique<COdbcStatement>())
{
}

CADORecordset::CADORecordset(CADOConnection *pConnection)
    : CADORecordset()
{
    if (pConnection)
        m_pConnection = pConnection->GetActiveConnection();
    m_pOwner = pConnection;
}

CADORecordset::~CADORecordset()
{
    Close();
    m_pRecordset.reset();
    m_pConnection.reset();
    m_strQuery.clear();
    m_strFieldValue.clear();
    m_arrColumnValues.clear();
    m_strLastError.clear();
}

BOOL CADORecordset::Fail(const QString &text)
{
    m_strLastError = WithoutDriverPrefixes(text, kRecordsetErrorPrefix);
    return FALSE;
}

BOOL CADORecordset::OpenEx(const std::shared_ptr<COdbcConnection> &pConnection, const QString &strQuery, int nMode)
{
    Close();
    if (!strQuery.isEmpty())
        m_strQuery = strQuery;
    if (!m_pConnection)
        m_pConnection = pConnection;
    qsizetype start = 0;
    while (start < m_strQuery.size() && IsLeadingSpace(m_strQuery[start]))
        ++start;
    if (start > 0)
        m_strQuery.remove(0, start);

    if (!m_pRecordset)
        return Fail(kNoRecordset);

    QString text;
    switch (nMode) {
    case 0:
    case 1:
        text = m_strQuery;
        break;
    case 2: // the statement is a table name: its rows
        text = QStringLiteral("SELECT * FROM ") + QuotedName(m_strQuery);
        break;
    case 3: // the statement is a stored procedure name: the driver's procedure call
        text = QStringLiteral("{call ") + QuotedName(m_strQuery) + u'}';
        break;
    default:
        return FALSE;
    }

    std::string &bytes = m_pRecordset->Buffer();
    StatementBytes(text, bytes);
    return Run(pConnection, bytes, true);
}

BOOL CADORecordset::RunNoRowsStatement(const std::string &statement)
{
    Close();
    if (!m_pRecordset)
        return Fail(kNoRecordset);
    return Run(m_pConnection, statement, false);
}

bool CADORecordset::ConnectionLost(const std::shared_ptr<COdbcConnection> &pConnection)
{
    if (!pConnection || !pConnection->IsConnected())
        return true;
    COdbcStatement probe;
    OdbcError error;
    return !probe.Execute(pConnection, std::string("DO 0"), error, false);
}

BOOL CADORecordset::Run(const std::shared_ptr<COdbcConnection> &pConnection, const std::string &statement,
                        bool withRows)
{
    OdbcError error;
    if (m_pRecordset->Execute(pConnection, statement, error, withRows))
        return TRUE;
    // Only the wrapper's own connection is made again: its owner knows how.
    if (error.notSent || !m_pOwner || pConnection != m_pOwner->GetActiveConnection())
        return Fail(error.text);
    // Every statement after a failed attempt fails the same way; the log says why.
    if (m_pOwner->ReconnectFailed())
        return Fail(error.text + QStringLiteral(" (the connection to the server was lost earlier and could not be "
                                                "made again)"));
    if (!m_pOwner->CanReconnect() || !ConnectionLost(pConnection))
        return Fail(error.text);
    if (!m_pOwner->Reconnect())
        return Fail(error.text +
                    QStringLiteral(" (the connection to the server was lost and could not be made again)"));
    // As a rule the statement met a connection that was already gone (killed between two
    // statements, a server restarted), so the server never ran it. A server that went down
    // while it ran an INSERT may have kept the row; a table with a key then refuses the copy,
    // and that refusal is reported like any other.
    OdbcError retryError;
    if (m_pRecordset->Execute(pConnection, statement, retryError, withRows))
        return TRUE;
    // It failed again on a fresh connection: the failure is its own. A connection it took
    // with it is made again for the statements after it.
    if (!retryError.notSent && ConnectionLost(pConnection))
        m_pOwner->Reconnect();
    return Fail(retryError.text);
}

BOOL CADORecordset::Open(const QString &strQuery, int nMode)
{
    return OpenEx(m_pConnection, strQuery, nMode);
}

int CADORecordset::ResultColumn(const QString &strFieldName)
{
    if (!m_pRecordset) {
        Fail(kNoRecordset);
        return -1;
    }
    if (!m_pRecordset->HasResult()) {
        Fail(kNoResult);
        return -1;
    }
    const int column = m_pRecordset->ColumnIndex(strFieldName);
    if (column < 0)
        Fail(QStringLiteral("The result has no field named \"%1\".").arg(strFieldName));
    return column;
}

BOOL CADORecordset::ReadColumn(const QString &strFieldName)
{
    m_arrColumnValues.clear();
    const int column = ResultColumn(strFieldName);
    if (column < 0)
        return FALSE;
    while (m_pRecordset->HasCurrentRow()) {
        const std::optional<QByteArray> &value = m_pRecordset->Value(column);
        m_arrColumnValues << (value ? ResultText(value->constData(), value->size()) : QString());
        m_pRecordset->MoveNext();
    }
    // Reading stops where the rows end, as a read past the last row does.
    Fail(kNoCurrentRecord);
    return TRUE;
}

BOOL CADORecordset::GetFieldValue(const QString &strFieldName, QString &strValue)
{
    const int column = ResultColumn(strFieldName);
    if (column < 0)
        return FALSE;
    if (!m_pRecordset->HasCurrentRow())
        return Fail(kNoCurrentRecord);
    const std::optional<QByteArray> &value = m_pRecordset->Value(column);
    m_strFieldValue = value ? ResultText(value->constData(), value->size()) : QString();
    strValue = m_strFieldValue;
    return TRUE;
}

BOOL CADORecordset::IsOpen() const
{
    return m_pRecordset && m_pConnection && m_pConnection->IsConnected() && m_pRecordset->HasResult() ? TRUE : FALSE;
}

void CADORecordset::Close()
{
    if (m_pRecordset)
        m_pRecordset->Close();
}
