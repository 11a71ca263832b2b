/*
 * Builds the lines a script opens and closes with; each opening saves a session setting into a
 * user variable before changing it, and the matching closing reads that variable back, so an
 * opening and closing must run in one session with the same utcLiterals.
 */
#include "saving/script_session.h"

QString ScriptSessionOpening(bool utcLiterals)
{
    QString text = QStringLiteral("SET @saved_cs_client = @@character_set_client;\r\n"
                                  "SET @saved_cs_results = @@character_set_results;\r\n"
                                  "SET @saved_col_connection = @@collation_connection;\r\n"
                                  "SET NAMES utf8mb4;\r\n");
    // Only with utcLiterals is @saved_time_zone kept, which the closing's time_zone line needs.
    if (utcLiterals)
        text += QStringLiteral("SET @saved_time_zone = @@time_zone;\r\n"
                               "SET time_zone = '+00:00';\r\n");
    return text;
}

QString ScriptSessionClosing(bool utcLiterals)
{
    QString text = QStringLiteral("SET character_set_client = @saved_cs_client;\r\n"
                                  "SET character_set_results = @saved_cs_results;\r\n"
                                  "SET collation_connection = @saved_col_connection;\r\n");
    if (utcLiterals)
        text += QStringLiteral("SET time_zone = @saved_time_zone;\r\n");
    return text;
}

QString AutoValueOnZeroOpening()
{
    return QLatin1String(kKeepSqlModeStatement) + QStringLiteral("\r\n") + QLatin1String(kAutoValueOnZeroStatement) +
           QStringLiteral("\r\n");
}

QString AutoValueOnZeroClosing()
{
    return QLatin1String(kRestoreSqlModeStatement) + QStringLiteral("\r\n");
}
