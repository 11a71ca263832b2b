#pragma once
// The client character set and collation a view's .frm or a table's .TRG file records for
// its objects. The server parses the stored text of a view or trigger in that character set
// (and gives its literals that collation), so the text is recreated under the same two
// settings; otherwise a name or literal with bytes above 127 changes meaning.
#include <QByteArray>
#include <QString>

class CADORecordset;

struct CObjectClientCharset
{
    QString charset;   // e.g. utf8mb4; empty when the file does not say
    QString collation; // e.g. utf8mb4_general_ci; empty when the file does not say
    bool known() const { return !charset.isEmpty(); }
};

// A view file's "client_cs_name=" and "connection_cl_name=" lines.
CObjectClientCharset ViewClientCharset(const QByteArray &frm);
// The index-th entries (file order) of a .TRG file's "client_cs_names=" and
// "connection_cl_names=" lists.
CObjectClientCharset TriggerClientCharset(const QByteArray &trg, int index);

// The character set to recreate text under that a file (of MySQL 5.0) did not record: the
// text came in whatever the creating client used, and bytes that are not UTF-8 are taken
// as latin1, that server's default, instead of reaching a utf8mb4 session as broken
// characters. text holds one character per byte of the file. recorded when known.
CObjectClientCharset ClientCharsetOrGuess(const CObjectClientCharset &recorded, const QString &text);

// Script lines around an object's statements: the opening keeps the loading session's
// settings and sets the object's; the closing puts the session's back. Both empty when
// the file recorded nothing. Lines end in "\r\n".
QString ClientCharsetScriptOpening(const CObjectClientCharset &cs);
QString ClientCharsetScriptClosing(const CObjectClientCharset &cs);

// Server mode: sets the object's settings on the session (nothing when unknown), and
// afterwards the program's own (utf8mb4).
void SetSessionClientCharset(CADORecordset &recordset, const CObjectClientCharset &cs);
void RestoreSessionClientCharset(CADORecordset &recordset, const CObjectClientCharset &cs);
