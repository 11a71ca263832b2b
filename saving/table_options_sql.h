#pragma once
// The table options of a recreated table as the create statement gives them after the
// engine: the default character set, the options of the .frm header that SHOW CREATE TABLE
// prints (MIN_ROWS, MAX_ROWS, AVG_ROW_LENGTH, PACK_KEYS, STATS_*, CHECKSUM, PAGE_CHECKSUM,
// DELAY_KEY_WRITE, ROW_FORMAT, KEY_BLOCK_SIZE), and the table's comment.
#include "tablefiles/definition/table_definition.h"

#include <QString>
#include <QStringList>

// The table option that gives the recreated table the default character set (and collation,
// when not the set's default) of the .frm header; "DEFAULT CHARSET=latin1" when the header
// does not say.
QString TableCharsetText(const CTableDefinition &definition);

// Every option, in the order SHOW CREATE TABLE prints them.
QStringList TableOptionClauses(const CTableDefinition &definition);
