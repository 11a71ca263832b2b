/*
 * Keeps a save out of the server's own schemas and stops it from replacing tables unasked. It
 * opens its own connection with the saving settings and reads the target schema's table names from
 * information_schema. It then matches those against the names to be saved and asks once about any
 * overlap, after closing the connection.
 */
#include "saving/existing_database_guard.h"

#include "platform/message_box.h"
#include "saving/ado_connection.h"
#include "saving/ado_recordset.h"
#include "saving/connection_string.h"
#include "saving/save_settings.h"
#include "saving/sql_quoting.h"

#include <QSet>

bool IsServerSystemSchema(const QString &name)
{
    static const char *const kSchemas[] = {"mysql", "information_schema", "performance_schema", "sys"};
    for (const char *schema : kSchemas)
        if (name.compare(QLatin1String(schema), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool ConfirmReplacingExistingTables(const QString &database, const QStringList &names)
{
    // An empty list returns true without connecting to the server.
    if (names.isEmpty())
        return true;
    CADOConnection connection;
    if (!connection.Open(BuildConnectionString(g_strHost, g_strPort), g_strUser, g_strPassword))
        return false; // the wrapper has shown the driver's message
    CADORecordset recordset(&connection);
    // The database name is escaped into a string literal, so quotes in it cannot end the query.
    const QString query = QStringLiteral("SELECT TABLE_NAME AS Name FROM information_schema.TABLES WHERE TABLE_SCHEMA = '") +
                          EscapeSqlString(database) + QStringLiteral("';");
    if (!recordset.Open(query, 1) || !recordset.ReadColumn(QStringLiteral("Name"))) {
        ShowMessageBox(recordset.GetLastError(), MsgIcon::Error, MsgButtons::Ok);
        return false;
    }
    // Case is ignored: asking once too often costs a click, missing a table costs its rows.
    QSet<QString> present;
    for (const QString &name : recordset.m_arrColumnValues)
        present.insert(name.toLower());
    recordset.Close();
    connection.Close();

    QStringList existing;
    // Example: the server holds "Orders" and names holds "orders" twice, so existing lists
    // "orders" once, in the order of names.
    for (const QString &name : names)
        if (present.contains(name.toLower()) && !existing.contains(name))
            existing << name;
    if (existing.isEmpty())
        return true;
    const QString question = QLatin1String(kReplaceQuestionStart) + QStringLiteral(" \"") + database +
                             QStringLiteral("\":\r\n\r\n") + existing.join(QStringLiteral(", ")) +
                             QStringLiteral("\r\n\r\nSaving drops them and creates them again from the recovered files; "
                                            "their present rows are lost.\r\nDo you want to replace them?");
    // Only a Yes answer returns true, and any other result refuses the replacement.
    return ShowMessageBox(question, MsgIcon::Question, MsgButtons::YesNo) == IDYES;
}
