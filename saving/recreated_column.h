#pragma once
// One description of a recreated table, derived once from its definition: a plain record
// per column, and the table's checks (the keys are described in
// recreated_key.h). The writers of the create statement, the keys and the saved rows
// only format these records.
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
    QStringList checks;                    // "CONSTRAINT `name` CHECK (expression)"
};

CRecreatedTable DescribeRecreatedTable(const CTableDefinition &definition);
