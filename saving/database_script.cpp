/*
 * Builds the SQL text for a saved database's default character set and collation, read from its
 * folder by ReadDatabaseOptions. Server mode appends that text to its create statement, and script
 * mode writes it as an ALTER DATABASE line into a file of its own.
 */
#include "saving/database_script.h"

#include "platform/file_names.h"
#include "saving/sql_quoting.h"
#include "saving/object_output.h"

QString DatabaseOptionsSql(const CDatabaseOptions &options)
{
    // Each part starts with a space, so the text follows a name or keyword directly: a charset
    // with no collation gives " CHARACTER SET latin1".
    QString text;
    if (!options.charset.isEmpty())
        text += QStringLiteral(" CHARACTER SET ") + options.charset;
    if (!options.collation.isEmpty())
        text += QStringLiteral(" COLLATE ") + options.collation;
    return text;
}

QString CreateDatabaseStatement(const QString &name, const QString &databasePath)
{
    return QStringLiteral("create database ") + QuoteTypedIdentifier(name) +
           DatabaseOptionsSql(ReadDatabaseOptions(databasePath)) + QStringLiteral(" ;");
}

bool WriteDatabaseScript(const QString &databasePath, const QString &saveFolder, CErrorLog *errorLog)
{
    const QString options = DatabaseOptionsSql(ReadDatabaseOptions(databasePath));
    // A folder without these options writes no file and still reports success.
    if (options.isEmpty())
        return true;
    // The options text starts with a space, so it follows ALTER DATABASE directly, with no
    // database name.
    const QString text = QStringLiteral("-- The saved database's default character set and collation (its db.opt),\r\n"
                                        "-- given to the database the scripts are loaded into.\r\n") +
                         QStringLiteral("ALTER DATABASE") + options + QStringLiteral(";\r\n");
    return WriteObjectScriptFile(PathJoin(saveFolder, QStringLiteral("Database.sql")), true, text, errorLog);
}
