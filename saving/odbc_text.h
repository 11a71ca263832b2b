#pragma once
// How text crosses the ODBC boundary. The session speaks utf8mb4, so names and the text of
// definitions keep their meaning. Statements are built with each character below 256 standing
// for one byte: bytes read from table files go out unconverted (values carry the _binary
// introducer, so the server stores them as they are, whatever the column's character set),
// and names the user typed are turned into their UTF-8 bytes before they are put in.
#include <QByteArray>
#include <QString>
#include <string>

// Replaces out with the statement's bytes. A character above U+00FF cannot come from a table
// file; it is something a user typed (a database name, say) and goes out as UTF-8, which is
// what the server reads names as, instead of being lost.
void StatementBytes(const QString &statement, std::string &out);

// A result value (a database name, a path): the session returns UTF-8, decoded here; bytes
// that are not UTF-8 (a binary value) come back one character per byte, zero bytes included.
QString ResultText(const char *bytes, qsizetype count);

// A driver or server message: UTF-8 when it is valid UTF-8 (the server writes names into its
// messages that way), otherwise one character per byte.
QString MessageText(const char *bytes, qsizetype count);

// A driver message as the user reads it: every occurrence of partPrefix removed, and every
// prefix MariaDB Connector/ODBC puts before the server's text: "[ma-<version>]", with the
// server's version in brackets after it when the connection reached a server.
QString WithoutDriverPrefixes(const QString &message, const QString &partPrefix);
