#pragma once
// ODBC connection strings: "key=value" attributes separated by semicolons, where a value in
// braces may hold semicolons and writes a closing brace as two.
#include <QString>
#include <string>
#include <utility>
#include <vector>

struct ConnectionAttribute
{
    QString key;   // as written, trimmed
    QString value; // braces removed, "}}" read as "}"
};

std::vector<ConnectionAttribute> ParseConnectionString(const QString &connection);
// True when an attribute's key is one of keys (case-insensitive).
bool HasConnectionAttribute(const QString &connection, const QStringList &keys);
// The string without the attributes whose keys are listed (case-insensitive); the others
// keep their original spelling.
QString RemoveConnectionAttributes(const QString &connection, const QStringList &keys);
// Appends ";key={value}" in UTF-8 with every "}" of the value doubled, so any value reaches
// the driver as is. Used for the credentials: the caller wipes the buffer after use.
void AppendBracedConnectionAttribute(std::string &out, const char *key, const QString &value);
