#include "saving/object_output.h"

#include "platform/text_file.h"
#include "saving/ado_recordset.h"
#include "saving/error_log.h"
#include "saving/save_settings.h"

bool WriteObjectScriptFile(const QString &path, bool script, const QString &text, CErrorLog *errorLog)
{
    // A save into a server writes no script file: a folder field left from an earlier script
    // save names that save's folder, whose files must stay as they are.
    if (path.isEmpty() || SaveModeNow() != SaveMode::Script)
        return true;
    COneByteFile file;
    if (!file.Open(path, COneByteFile::Text)) {
        if (errorLog)
            errorLog->AppendFailure(QStringLiteral("Cannot create the file ") + path);
        return false;
    }
    bool written = !script || file.WriteString(text);
    file.Close();
    written = written && !file.failed();
    if (!written && errorLog)
        errorLog->AppendFailure(QStringLiteral("Cannot write the file ") + path);
    return written;
}

BOOL RunStatementOrLog(CADORecordset &recordset, const QString &statement, CErrorLog *errorLog)
{
    if (recordset.Open(statement, 1))
        return TRUE;
    if (errorLog)
        errorLog->AppendFailure(recordset.m_strLastError);
    return FALSE;
}
