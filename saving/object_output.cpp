#include "saving/object_output.h"

#include "platform/text_file.h"
#include "saving/ado_recordset.h"
#include "saving/error_log.h"

void WriteObjectScriptFile(const QString &path, bool script, const QString &text, CErrorLog *errorLog)
{
    if (path.isEmpty())
        return;
    COneByteFile file;
    if (file.Open(path, COneByteFile::Text)) {
        if (script)
            file.WriteString(text);
        file.Close();
    } else if (errorLog) {
        errorLog->AppendFailure(QStringLiteral("Cannot create the file ") + path);
    }
}

BOOL RunStatementOrLog(CADORecordset &recordset, const QString &statement, CErrorLog *errorLog)
{
    if (recordset.Open(statement, 1))
        return TRUE;
    if (errorLog)
        errorLog->AppendFailure(recordset.m_strLastError);
    return FALSE;
}
