#pragma once
// The builders and readers of the test support report why they failed through an optional
// text: Fail() sets it, when asked for, and gives the false to return.
#include <QString>

inline bool Fail(QString *why, const QString &text)
{
    if (why)
        *why = text;
    return false;
}
