#pragma once
// The lines a script begins and ends with so that it means one thing under any client: the
// statements are built with each character standing for one byte, names and comments in
// UTF-8, so the loading session reads them as utf8mb4 (a client under LANG=C talks latin1
// and would turn "prénom" into "prÃ©nom"); a script that holds TIMESTAMP literals, written
// in UTC, reads them in UTC. The closing lines put the session's own settings back.
#include <QString>

// Lines end in "\r\n".
QString ScriptSessionOpening(bool utcLiterals);
QString ScriptSessionClosing(bool utcLiterals);

// The sql_mode lines around statements that put rows into a table (loading them, or a key
// statement that copies them): a 0 in an AUTO_INCREMENT column is a value, not a request
// for the next number, and the session's strict mode would refuse values the table was
// given without it. The save's own server session runs so too.
QString AutoValueOnZeroOpening();
QString AutoValueOnZeroClosing();
// The same as single statements (the server-mode key statements send them one by one).
inline constexpr const char *kKeepSqlModeStatement = "SET @saved_sql_mode = @@SESSION.sql_mode;";
inline constexpr const char *kAutoValueOnZeroStatement = "SET SESSION sql_mode = 'NO_AUTO_VALUE_ON_ZERO';";
inline constexpr const char *kRestoreSqlModeStatement = "SET SESSION sql_mode = @saved_sql_mode;";
