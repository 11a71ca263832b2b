#pragma once
// One description of a recreated table, derived once from its definition: a plain record
// per column, the keys, the checks, the table options and the column lists of the saved
// rows. The create statement, the key statements and the load lines only format it.
#include "saving/recreated_key.h"
#include "tablefiles/definition/table_definition.h"

#include <QString>
#include <QStringList>
#include <vector>

struct CRecreatedColumn
{
    int index = 0;         // into the definition's columns
    QString name;          // as the .frm holds it (Temp_Field<index> for an unusable one)
    QString quotedName;    // as SQL: backquoted, in the byte form statements are built in
    QString typeText;      // "int(11) unsigned", "varchar(20)", "Enum('a','b')"
    QString charsetText;   // " CHARACTER SET x[ COLLATE y]", or empty for the table's own
    QString generatedText; // " AS (expression) VIRTUAL" (PERSISTENT, STORED), or empty
    bool nullable = true;  // no NOT NULL
    QString defaultText;   // what follows DEFAULT ("NULL", "'a'", "CURRENT_TIMESTAMP"), or empty
    QString extraText;     // " ON UPDATE CURRENT_TIMESTAMP", or empty
    QString checkText;     // " CHECK (expression)", or empty
    QString commentText;   // " COMMENT 'text'", or empty
    bool autoIncrement = false; // added with the keys, after the rows are loaded
    bool keyColumn = false;     // a column of the primary key
    bool enumOrSet = false;
    // False for a virtual column whose expression cannot be read: it has neither a value
    // nor a definition, and the recreated table goes without it.
    bool recreated = true;

    // The column's whole definition after its name, without AUTO_INCREMENT: type,
    // character set, generation, NULL or NOT NULL, default, ON UPDATE, CHECK and comment.
    // A MODIFY that adds AUTO_INCREMENT reuses it.
    QString DefinitionText() const;
};

struct CRecreatedTable
{
    std::vector<CRecreatedColumn> columns; // one per column of the definition, in order
    // The keys in the .frm's order, and a line for each key left out saying why.
    std::vector<RecreatedKey> keys;
    QStringList skippedKeys;
    QStringList checks;  // "CONSTRAINT `name` CHECK (expression)"
    // The table options after the engine, each as the create statement gives it
    // ("DEFAULT CHARSET=latin1", "ROW_FORMAT=FIXED", "COMMENT='text'").
    QStringList options;
    // What an ALTER TABLE on the recreated table must say again to keep the options: the
    // server drops a MyISAM table's PAGE_CHECKSUM on every ALTER that does not restate it
    // (", PAGE_CHECKSUM=1"); empty for most tables.
    QString alterKeepsOptions;
    // The columns whose values the saved rows hold, "(`a`,`b`)", for a table with generated
    // columns (their values are computed again by the server); empty for any other table,
    // whose rows hold every column in order.
    QString savedColumns;
    // The column part of a table's load line: savedColumns, except that a table with JSON
    // columns names each of them by a user variable and sets the column from it as utf8mb4
    // text, "(`id`,@json1) SET `j`=CONVERT(@json1 USING utf8mb4)": the line reads its fields
    // as binary strings, which MySQL's JSON columns refuse.
    QString loadColumns;
    // The recreated AUTO_INCREMENT column (index into columns), -1 for none.
    int autoIncrementColumn = -1;

    QString OptionsText() const { return options.join(QLatin1Char(' ')); }
};

CRecreatedTable DescribeRecreatedTable(const CTableDefinition &definition);
