#pragma once
// A recreated column's declared type, from its .frm field record: the type name, its length
// in the unit the declaration counts (characters for text), its ENUM/SET values, UNSIGNED
// and ZEROFILL, and the character set it names when it is not the table's.
#include "tablefiles/definition/table_definition.h"

#include <QString>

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

// The collation the recreated table gives columns that name none: the .frm header's, or
// latin1's default when the header does not say (the create statement then says latin1).
int TableDefaultCollation(const CTableDefinition &definition);
