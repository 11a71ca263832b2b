#pragma once
// The column-definition text of the structure writers: SQL quoting, column-name cleaning,
// type names and length texts, the attribute by key flag and the line rule. The script
// (the "_Create.csql" file) and the server's create statement differ in two places only:
// the script also drops digits after the last E/e of a name, and separates an ENUM/SET
// column's name from its type by two tabs instead of one.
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

// One character that is a digit gets "_" appended; every character other than A-Z, a-z,
// 0-9, '$' and '_' becomes '_'.
QString MakeSafeIdentifier(const QString &name);

// The cleaned name of the column at index (the removed characters, "condition", the
// script-only E/e digit rule, MakeSafeIdentifier, "Temp_Field<index>" when empty).
QString CleanColumnName(const QString &name, int index, bool forScript);

// The cleaned names of every column of the definition, in column order. A name that
// cleaning made equal to an earlier one (column names compare case-insensitively) gets
// "_<index>" appended, so the create statement never lists a column twice.
QStringList CleanColumnNames(const CTableDefinition &definition, bool forScript);

// How a cleaned name is written into SQL: as it is, or backquoted when the server would
// not take it bare (a reserved word, or a name that reads as a number).
QString ColumnNameSql(const QString &cleanedName);

// The type name of a MySQL type code ("BLOB" for the codes the table does not list).
QString ColumnTypeName(int type);
// The length text: "(n)", "(M,D)" for DECIMAL, or empty.
QString ColumnLengthText(const COLUMNINFO &column);

// The column lines by the line rule, each ending in "\r\n" (nothing for no columns). In the
// server form (forScript false) the lines follow "(" directly.
QString BuildColumnLines(const CTableDefinition &definition, bool forScript);

// The table option that gives the recreated table the default character set (and collation,
// when not the set's default) of the .frm header; "DEFAULT CHARSET=latin1" when the header
// does not say.
// The columns whose values the saved rows hold, "(`a`,`b`)", for a table with generated
// columns (their values are computed again by the server); empty for any other table,
// whose rows hold every column in order.
QString SavedColumnList(const CTableDefinition &definition, bool forScript);

// The column part of a table's load line: SavedColumnList's, except that a table with JSON
// columns names each of them by a user variable and sets the column from it as utf8mb4
// text, "(`id`,@json1) SET `j`=CONVERT(@json1 USING utf8mb4)": the line reads its fields
// as binary strings, which MySQL's JSON columns refuse.
QString LoadColumnsText(const CTableDefinition &definition);

QString TableCharsetText(const CTableDefinition &definition);
