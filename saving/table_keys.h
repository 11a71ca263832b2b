#pragma once
// Which keys of a table are made together with the table and which are added after its rows.
// The primary key, and AUTO_INCREMENT with the key it needs, belong to the table itself: a
// saved table has them whether or not its key leaf was ticked. The key leaf adds the others.
#include "saving/recreated_key.h"
#include "saving/recreated_table.h"
#include "tablefiles/definition/table_definition.h"

#include <QString>

#include <cstdint>
#include <vector>

struct CTableKeys
{
    std::vector<RecreatedKey> withTable; // the primary key, and the key AUTO_INCREMENT needs
    std::vector<RecreatedKey> added;     // every other key, in the .frm's order
    int autoIncrementColumn = -1;        // the column made AUTO_INCREMENT with the table, or -1
};

// The recreated table's keys parted as above. AUTO_INCREMENT goes with the first key that
// holds its column (MyISAM allows it in any part); without such a key the column is made
// without it.
CTableKeys SplitTableKeys(const CRecreatedTable &table);

// The AUTO_INCREMENT value the recreated table starts at: past the counter the .MYI kept
// (storedCounter, -1 unknown); -1 when there is no AUTO_INCREMENT column, or the counter is
// unknown or out of the column's range (damage; the server then counts on from the highest
// row, which it does anyway as the rows go in).
int64_t NextAutoIncrementValue(const CTableDefinition &definition, const CRecreatedTable &table,
                               int64_t storedCounter);

// The table as made without its primary key, and without AUTO_INCREMENT when the primary
// key is what carries it: the form DropPrimaryKeyStatement leaves, for a script whose rows
// repeat the key's values.
CRecreatedTable WithoutPrimaryKey(const CRecreatedTable &table);

// Whether a server's message refuses a row because it repeats a primary key value.
bool IsDuplicatePrimaryKeyError(const QString &error);
// The statement that drops the table's primary key, and AUTO_INCREMENT with it when the
// primary key is what carries it (a table that damage left with rows repeating the key's
// values keeps them all, as one whose keys are added after the rows does); empty for a
// table made without a primary key. tableStem: the table's file name.
QString DropPrimaryKeyStatement(const QString &tableStem, const CRecreatedTable &table);
