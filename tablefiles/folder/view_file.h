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

// The text after "key=" on the line of an object file (view .frm, .TRG) that starts with it,
// or empty. The query's own line breaks are stored escaped, so no key can be matched inside it.
QByteArray ObjectFileLineValue(const QByteArray &file, const QByteArray &key);

// What a view's file records beside its query that changes what the view lets a user do.
struct CViewOptions
{
    // SQL SECURITY INVOKER: the view runs with its user's rights. Recreated without it, a
    // view would run with the rights of whoever saved it.
    bool invokerSecurity = false;
    // WITH CHECK OPTION: 0 none, 1 LOCAL, 2 CASCADED. Without it, writes through the view could
    // put in rows the view itself would not show.
    int checkOption = 0;
};

CViewOptions ViewOptionsFromFrm(const QByteArray &frm);
