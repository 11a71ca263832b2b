#include "saving/trigger_sql_mode.h"

#include "saving/ado_recordset.h"
#include "tablefiles/folder/view_file.h"

#include <QList>
#include <QStringList>

namespace {

// The server's sql_mode bits (the same in MySQL 5.0 to 5.7 and MariaDB up to bit 31; bits
// 32 and above are MariaDB's own). Empty: a bit that is not recreated.
const char *const kModeNames[] = {
    "REAL_AS_FLOAT",           // 0: REAL in a DECLARE
    "PIPES_AS_CONCAT",         // 1
    "ANSI_QUOTES",             // 2
    "IGNORE_SPACE",            // 3
    "",                        // 4: IGNORE_BAD_TABLE_OPTIONS (MariaDB), unused (MySQL)
    "ONLY_FULL_GROUP_BY",      // 5
    "NO_UNSIGNED_SUBTRACTION", // 6
    "",                        // 7: NO_DIR_IN_CREATE
    "",                        // 8: POSTGRESQL (combination)
    "",                        // 9: ORACLE (combination; see SqlModeNames)
    "",                        // 10: MSSQL (combination)
    "",                        // 11: DB2 (combination)
    "",                        // 12: MAXDB (combination)
    "",                        // 13: NO_KEY_OPTIONS
    "",                        // 14: NO_TABLE_OPTIONS
    "",                        // 15: NO_FIELD_OPTIONS
    "",                        // 16: MYSQL323 (combination)
    "",                        // 17: MYSQL40 (combination)
    "",                        // 18: ANSI (combination)
    "NO_AUTO_VALUE_ON_ZERO",   // 19
    "NO_BACKSLASH_ESCAPES",    // 20
    "STRICT_TRANS_TABLES",     // 21
    "STRICT_ALL_TABLES",       // 22
    "NO_ZERO_IN_DATE",         // 23
    "NO_ZERO_DATE",            // 24
    "ALLOW_INVALID_DATES",     // 25
    "ERROR_FOR_DIVISION_BY_ZERO", // 26
    "",                        // 27: TRADITIONAL (combination)
    "",                        // 28: NO_AUTO_CREATE_USER
    "HIGH_NOT_PRECEDENCE",     // 29
    "NO_ENGINE_SUBSTITUTION",  // 30
    "PAD_CHAR_TO_FULL_LENGTH", // 31
    "EMPTY_STRING_IS_NULL",    // 32
    "SIMULTANEOUS_ASSIGNMENT", // 33
    "TIME_ROUND_FRACTIONAL",   // 34
};

constexpr quint64 kOracleBit = quint64(1) << 9;
constexpr quint64 kSimultaneousAssignmentBit = quint64(1) << 33;

} // namespace

QString SqlModeNames(quint64 mode)
{
    QStringList names;
    // MariaDB parses a body made under ORACLE with its PL/SQL grammar, so that bit must come
    // back. In a MySQL file it is a combination bit only (its parts are set beside it);
    // MariaDB's ORACLE always sets SIMULTANEOUS_ASSIGNMENT, a bit MySQL does not have.
    if ((mode & kOracleBit) && (mode & kSimultaneousAssignmentBit))
        names << QStringLiteral("ORACLE");
    const int count = static_cast<int>(sizeof(kModeNames) / sizeof(kModeNames[0]));
    for (int bit = 0; bit < count; ++bit) {
        if ((mode & (quint64(1) << bit)) && kModeNames[bit][0] != '\0')
            names << QString::fromLatin1(kModeNames[bit]);
    }
    return names.join(QLatin1Char(','));
}

CTriggerSqlMode TriggerSqlMode(const QByteArray &trg, int index)
{
    CTriggerSqlMode mode;
    if (index < 0)
        return mode;
    const QList<QByteArray> values = ObjectFileLineValue(trg, "sql_modes").simplified().split(' ');
    if (index >= values.size())
        return mode;
    bool ok = false;
    const quint64 bits = values[index].toULongLong(&ok);
    if (!ok)
        return mode;
    mode.known = true;
    mode.names = SqlModeNames(bits);
    return mode;
}

bool TriggerBackslashEscapes(const QByteArray &trg, int index)
{
    const CTriggerSqlMode mode = TriggerSqlMode(trg, index);
    return !mode.names.split(QLatin1Char(',')).contains(QStringLiteral("NO_BACKSLASH_ESCAPES"));
}

QString SqlModeScriptOpening(const CTriggerSqlMode &mode)
{
    if (!mode.known)
        return QString();
    return QStringLiteral("SET @saved_sql_mode = @@sql_mode;\r\n") + QStringLiteral("SET sql_mode = '") +
           mode.names + QStringLiteral("';\r\n");
}

QString SqlModeScriptClosing(const CTriggerSqlMode &mode)
{
    if (!mode.known)
        return QString();
    return QStringLiteral("SET sql_mode = @saved_sql_mode;\r\n");
}

void SetSessionSqlMode(CADORecordset &recordset, const CTriggerSqlMode &mode)
{
    if (!mode.known)
        return;
    recordset.Open(QStringLiteral("SET @saved_sql_mode = @@SESSION.sql_mode"), 1);
    recordset.Open(QStringLiteral("SET SESSION sql_mode = '") + mode.names + QStringLiteral("'"), 1);
}

void RestoreSessionSqlMode(CADORecordset &recordset, const CTriggerSqlMode &mode)
{
    if (!mode.known)
        return;
    recordset.Open(QStringLiteral("SET SESSION sql_mode = @saved_sql_mode"), 1);
}
