#pragma once
// One key of a table as a save recreates it: its kind, its name as the .frm stores it, and
// its parts (column, prefix length, order), with the clause that adds it to a table.
#include "tablefiles/definition/table_definition.h"

#include <QString>
#include <QStringList>

#include <vector>

struct RecreatedKeyPart
{
    int column = 0;        // index into the definition's columns
    QString quotedName;    // the column's name as the create statement gives it
    int prefixLength = 0;  // characters of a prefix key part; 0 for the whole column
    bool descending = false;
};

struct RecreatedKey
{
    enum class Kind { Primary, Unique, Plain, Fulltext, Spatial }; // KeyDefinitionSql's words in this order
    Kind kind = Kind::Plain;
    QString name;          // one character per byte of the stored name
    std::vector<RecreatedKeyPart> parts;
    QString usingText;     // " USING BTREE", " USING HASH" or empty
    QString blockSizeText; // " KEY_BLOCK_SIZE=n" or empty
    QString commentText;   // " COMMENT 'text'" or empty
    bool ignored = false;  // MariaDB 10.6+: IGNORED (never the primary key)
};

// The keys of the definition in the .frm's order. A key whose column is missing or whose
// part cannot be read is left out, with a line saying why in *skipped (when given).
std::vector<RecreatedKey> RecreatedKeys(const CTableDefinition &definition, QStringList *skipped = nullptr);

// "PRIMARY KEY (`a`,`b`(10) DESC)", "UNIQUE KEY `u` (`a`) USING BTREE KEY_BLOCK_SIZE=2048
// COMMENT 'c' IGNORED", "FULLTEXT KEY ...".
QString KeyDefinitionSql(const RecreatedKey &key);
