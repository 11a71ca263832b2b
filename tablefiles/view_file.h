#pragma once
// The query of a view's .frm file ("TYPE=VIEW\nquery=...\nmd5=...\n..."): the text after
// "query=" on the second line, as the file stores it (escaped).
#include <QByteArray>

// Where the query begins: just after "TYPE=VIEW\nquery=".
inline constexpr qsizetype kViewQueryStart = 16;

// The offset of the line feed that ends the query line: the one that opens the file's
// "md5=" line. A query may itself hold the letters md5 (a view over MD5()), so the cut is
// made at that line, never at the first such bytes (the query's own line breaks are stored
// escaped, so the line cannot occur inside it). -1 when the file has no such line.
qsizetype ViewQueryEnd(const QByteArray &frm);

// The stored bytes of the query (empty when the file has no query line).
QByteArray ViewQueryBytes(const QByteArray &frm);
