#pragma once
// How text crosses the ODBC boundary. The connection uses the binary character set, so the
// server stores and returns bytes unconverted: characters 0-255 of a statement (bytes read
// from table files arrive as those characters) go out as single bytes, and result bytes come
// back as the characters 0-255.
#include <QByteArray>
#include <QString>
#include <string>

// Replaces out with the statement's bytes. A character above U+00FF cannot come from a table
// file; it is something a user typed (a database name, say) and goes out as UTF-8, which is
// what the server reads names as, instead of being lost.
void StatementBytes(const QString &statement, std::string &out);

// One character per byte, zero bytes included.
QString ResultText(const char *bytes, qsizetype count);

// A driver or server message: UTF-8 when it is valid UTF-8 (the server writes names into its
// messages that way), otherwise one character per byte.
QString MessageText(const char *bytes, qsizetype count);
