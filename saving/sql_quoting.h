#pragma once
// Names and values as SQL text: quoted identifiers, escaped strings and literals, in the
// form statements are built in, where each character below 256 stands for one byte.
#include <QByteArray>
#include <QString>

// `name` with every backquote doubled.
QString QuoteSqlIdentifier(const QString &name);
// A name the user typed or the server listed (a database name, in real characters), quoted
// as above in the form statements are built in, where each character below 256 stands for
// one byte: its UTF-8 bytes, which is how the session (utf8mb4) reads names.
QString QuoteTypedIdentifier(const QString &name);
// The name of a table, view or trigger whose files are named fileStem, quoted as above: the
// name the server reads from that file name (MySQL 5.1+ write "my-table" as
// "my@002dtable"), so that the object is recreated under its own name. Save-file names keep
// the stem, which can hold no path separator.
QString QuoteObjectName(const QString &fileStem);
// The value with every ' and \ preceded by a backslash (for text between single quotes).
QString EscapeSqlString(const QString &value);

// A name as one path component: path separators (and zero characters) become '_', so a name
// taken from a file's contents can never lead a file out of its folder.
QString SafeFileNamePart(const QString &name);

// A column name as SQL: quoted as above, in the byte form statements are built in (its
// UTF-8 bytes, as the session reads names).
QString ColumnNameSql(const QString &name);

// A value between single quotes (its bytes, one character each) when it is printable
// ASCII, otherwise a hexadecimal literal, which the server takes as bytes of the column's
// own character set whatever character set the loading session reads text in.
QString ValueLiteralSql(const QString &value);
// The same for a value's bytes.
QString BytesLiteralSql(const QByteArray &bytes);

// Stored text (a comment, a name) in the byte form statements are built in: the text's
// UTF-8 bytes. Bytes that are not UTF-8 (a MySQL 4.x file keeps the server's character
// set) are read as latin1.
QString StoredTextSql(const QByteArray &bytes);
// " COMMENT 'text'" for stored comment bytes; empty for none.
QString CommentClauseSql(const QByteArray &comment);
