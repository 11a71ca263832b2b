#include "saving/key_writer.h"

#include "platform/file_names.h"
#include "saving/ado_connection.h"
#include "saving/ado_recordset.h"
#include "saving/column_sql.h"
#include "saving/error_log.h"
#include "saving/object_file.h"
#include "saving/object_output.h"
#include "saving/recreated_column.h"
#include "saving/save_settings.h"
#include "tablefiles/run_state.h"

#include <algorithm>

QString KeyTableFromNodeName(const QString &keyNodeName)
{
    const int at = keyNodeName.lastIndexOf(QLatin1Char('_'));
    return at >= 0 ? keyNodeName.left(at) : keyNodeName;
}

QString BuildPrimaryKeyStatement(const QString &tableName, const CTableDefinition &definition, bool forScript)
{
    QString statement = QStringLiteral("Alter Table ") + QuoteObjectName(tableName) +
                        QStringLiteral("  DROP PRIMARY KEY , ADD PRIMARY KEY");
    // The same names as the create statement of the same mode gave the columns.
    (void)forScript; // both modes name the columns alike
    const CRecreatedTable table = DescribeRecreatedTable(definition);
    // The parts in the key's own order: an index on (b, a) is not one on (a, b).
    bool first = true;
    for (const int i : definition.PrimaryKeyColumns()) {
        statement += (first ? QStringLiteral("(") : QStringLiteral(",")) + table.columns[size_t(i)].quotedName;
        first = false;
    }
    return statement + QStringLiteral(");");
}

BOOL SavePrimaryKey(const QString &databasePath, const QString &keyNodeName, CTableDefinition *definition,
                    CADOConnection *connection, CErrorLog *errorLog)
{
    const QString table = KeyTableFromNodeName(keyNodeName);
    if (!definition)
        return FALSE;
    if (!table.contains(QLatin1Char('/')) && !table.contains(QLatin1Char('\\'))) {
        definition->LoadTableDefinition(PathJoin(databasePath, table + QStringLiteral(".MYI")));
    } else {
        // A name that would reach outside the folder loads nothing, and the holder must not
        // lend the key the columns of the table loaded before.
        definition->m_columns.clear();
        definition->m_arrColumnNames.clear();
    }
    const bool script = SaveModeNow() == SaveMode::Script;
    const QString statement = BuildPrimaryKeyStatement(table, *definition, script);
    // A table whose first key is not its primary key (the tree's "FK"), or whose definition
    // cannot be read, gives a statement that names no column: no server takes it, so it is
    // neither written as a script nor sent, and the key is reported not saved with the reason.
    const bool anyKeyColumn = std::any_of(definition->m_columns.begin(), definition->m_columns.end(),
                                          [](const COLUMNINFO &c) { return c.nKeyFlag == 2; });

    const bool written = WriteObjectScriptFile(ScriptFilePath(g_strSaveFolder, table, QStringLiteral("_PK.ksql")),
                                               script && anyKeyColumn, statement, errorLog);
    if (!anyKeyColumn) {
        if (errorLog)
            errorLog->AppendFailure(table + QStringLiteral(" : no primary key column could be read from the table's "
                                                           "definition; the key was not saved"));
        return FALSE;
    }
    if (script)
        return written ? TRUE : FALSE;
    CADORecordset recordset(connection);
    return RunStatementOrLog(recordset, statement, errorLog);
}
