/*
 * Builds the ODBC connection string, wrapping a host or port in braces whenever its text could
 * otherwise end the value or start another attribute.
 */
#include "saving/connection_string.h"

namespace {
QString ConnectionValue(const QString &value)
{
    const bool needsBraces = value.contains(QLatin1Char(';')) || value.contains(QLatin1Char('{')) ||
                             value.contains(QLatin1Char('}')) ||
                             (!value.isEmpty() && (value.front().isSpace() || value.back().isSpace()));
    if (!needsBraces)
        return value;
    QString escaped = value;
    // Only '}' is doubled, since a lone one would close the braces early; for example "a}b;"
    // becomes "{a}}b;}".
    escaped.replace(QLatin1String("}"), QLatin1String("}}"));
    return QLatin1Char('{') + escaped + QLatin1Char('}');
}
} // namespace

QString BuildConnectionString(const QString &host, const QString &port)
{
    return QStringLiteral("Driver={MySQL ODBC 5.1 Driver};Server=") + ConnectionValue(host) +
           QStringLiteral(";Port=") + ConnectionValue(port) + QStringLiteral(";Database=test");
}
