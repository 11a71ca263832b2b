/*
 * Scans from the character after the opening backquote, copying characters into name until a lone
 * backquote closes it.
 */
#include "tablefiles/folder/backquoted_name.h"

qsizetype ReadBackquotedName(QStringView text, qsizetype at, QString &name)
{
    name.clear();
    const qsizetype n = text.size();
    for (qsizetype i = at + 1; i < n; ++i) {
        if (text[i] != QLatin1Char('`')) {
            name += text[i];
            continue;
        }
        // Two backquotes in a row stand for one.
        if (i + 1 < n && text[i + 1] == QLatin1Char('`')) {
            name += QLatin1Char('`');
            ++i;
            continue;
        }
        return i + 1;
    }
    name.clear();
    return -1;
}
