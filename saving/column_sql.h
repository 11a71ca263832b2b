#pragma once
// The column-definition text of the structure writers: SQL quoting, type names and length
// texts, and the lines of the create statement, formatted from the recreated columns
// (recreated_column.h). The script (the "_Create.csql" file) and the server's create
// statement differ in one place only: the script separates an ENUM/SET column's name from
// its type by two tabs instead of one.
#include "tablefiles/definition/table_definition.h"

#include <QString>
#include <QStringList>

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

// The type name of a MySQL type code ("BLOB" for the codes the table does not list).
QString ColumnTypeName(int type);
// The length text: "(n)", "(M,D)" for DECIMAL, or empty.
QString ColumnLengthText(const COLUMNINFO &column);

// True for a text column whose collation number no server gave (0, not said, is not one):
// it is recreated in the binary type of its byte length.
bool HasUnknownCollation(const COLUMNINFO &column);

// The column's type as declared: type name with its length, or with its ENUM/SET values,
// and UNSIGNED/ZEROFILL; *charsetText gets " CHARACTER SET x[ COLLATE y]" when the column's
// collation is not the table's, empty otherwise.
QString RecreatedTypeText(const COLUMNINFO &column, const CEnumValueList *values, const CTableDefinition &definition,
                          QString *charsetText);

// The lines inside the create statement's parentheses, each ending in "\r\n" (nothing for no
// columns): the columns, the primary key when it takes a line of its own, the table's CHECK
// constraints. The script separates an ENUM/SET column's name from its type by two tabs,
// the server statement by one.
QString BuildColumnLines(const CTableDefinition &definition, bool forScript);

// The columns whose values the saved rows hold, "(`a`,`b`)", for a table with generated
// columns (their values are computed again by the server); empty for any other table,
// whose rows hold every column in order.
QString SavedColumnList(const CTableDefinition &definition);

// The column part of a table's load line: SavedColumnList's, except that a table with JSON
// columns names each of them by a user variable and sets the column from it as utf8mb4
// text, "(`id`,@json1) SET `j`=CONVERT(@json1 USING utf8mb4)": the line reads its fields
// as binary strings, which MySQL's JSON columns refuse.
QString LoadColumnsText(const CTableDefinition &definition);

// The table option that gives the recreated table the default character set (and collation,
// when not the set's default) of the .frm header; "DEFAULT CHARSET=latin1" when the header
// does not say.
QString TableCharsetText(const CTableDefinition &definition);
// The table options after the engine: the character set, and the table's comment.
QString TableOptionsText(const CTableDefinition &definition);
