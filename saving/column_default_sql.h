#pragma once
// A column's default as SQL, from what its .frm keeps: the default record's bytes of the
// column, an expression default (MariaDB 10.2+), or CURRENT_TIMESTAMP.
#include "tablefiles/definition/table_definition.h"

#include <QString>

// The text after DEFAULT ("5", "'abc'", "X'C3A9'", "NULL", "CURRENT_TIMESTAMP(3)",
// "(1 + 1)"), or empty when the column gets no DEFAULT clause: it has none (a NOT NULL
// column declared without one, an AUTO_INCREMENT or generated column), or its default
// cannot be read. values: the column's ENUM or SET values (null for other columns).
QString ColumnDefaultSql(const COLUMNINFO &column, const CEnumValueList *values);
