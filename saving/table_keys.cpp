/*
 * Parts a recreated table's keys into those made with the table and those added after its rows.
 * From that split it also works out the AUTO_INCREMENT start value, the table's form without its
 * primary key, and the statement that drops that key. SplitTableKeys alone decides which key
 * carries AUTO_INCREMENT; the other functions call it again instead of keeping state, so they
 * agree for the same table. It also recognizes a server's refusal of a repeated primary key value.
 */
#include "saving/table_keys.h"

#include "saving/sql_quoting.h"

#include <algorithm>
#include <iterator>

namespace {

// The largest value an integer column of this type holds (0 for any other type).
uint64_t LargestIntegerValue(const COLUMNINFO &column)
{
    int bits = 0;
    switch (column.nType) {
    case MYSQL_TYPE_TINY: bits = 8; break;
    case MYSQL_TYPE_SHORT: bits = 16; break;
    case MYSQL_TYPE_INT24: bits = 24; break;
    case MYSQL_TYPE_LONG: bits = 32; break;
    case MYSQL_TYPE_LONGLONG: bits = 64; break;
    default: return 0;
    }
    if (!column.bUnsigned)
        --bits;
    // Shifting a 64-bit value by 64 is undefined, hence the guard. Unsigned BIGINT gives
    // UINT64_MAX, signed BIGINT 2^63-1, signed TINYINT 127 and unsigned TINYINT 255.
    return bits >= 64 ? UINT64_MAX : (uint64_t(1) << bits) - 1;
}

bool KeyHoldsColumn(const RecreatedKey &key, int column)
{
    return std::any_of(key.parts.begin(), key.parts.end(),
                       [column](const RecreatedKeyPart &part) { return part.column == column; });
}

} // namespace

CTableKeys SplitTableKeys(const CRecreatedTable &table)
{
    CTableKeys split;
    const int autoColumn = table.autoIncrementColumn;
    bool autoKeyFound = false;
    // Keys are visited in the table's order, and only the first allowed key holding the column
    // carries AUTO_INCREMENT. A later key holding it goes to added.
    for (const RecreatedKey &key : table.keys) {
        const bool primary = key.kind == RecreatedKey::Kind::Primary;
        // FULLTEXT and SPATIAL keys cannot carry AUTO_INCREMENT.
        const bool carriesAuto = !autoKeyFound && autoColumn >= 0 && KeyHoldsColumn(key, autoColumn) &&
                                 (primary || key.kind == RecreatedKey::Kind::Unique ||
                                  key.kind == RecreatedKey::Kind::Plain);
        autoKeyFound = autoKeyFound || carriesAuto;
        if (primary || carriesAuto)
            split.withTable.push_back(key);
        else
            split.added.push_back(key);
    }
    // The primary key comes first, as the server lists it.
    std::stable_partition(split.withTable.begin(), split.withTable.end(),
                          [](const RecreatedKey &k) { return k.kind == RecreatedKey::Kind::Primary; });
    // With no key of an allowed kind holding the column, -1 makes the column be created plain.
    split.autoIncrementColumn = autoKeyFound ? autoColumn : -1;
    return split;
}

int64_t NextAutoIncrementValue(const CTableDefinition &definition, const CRecreatedTable &table,
                               int64_t storedCounter)
{
    const int index = SplitTableKeys(table).autoIncrementColumn;
    // This also guards a definition that lists fewer columns than the recreated table.
    if (index < 0 || index >= int(definition.m_columns.size()))
        return -1;
    const COLUMNINFO &column = *std::next(definition.m_columns.begin(), index);
    // The counter holds the last value handed out; the next one is past it.
    if (storedCounter > 0 && uint64_t(storedCounter) < LargestIntegerValue(column))
        return storedCounter + 1;
    return -1;
}

CRecreatedTable WithoutPrimaryKey(const CRecreatedTable &table)
{
    const CTableKeys keys = SplitTableKeys(table);
    CRecreatedTable without = table;
    without.keys.erase(std::remove_if(without.keys.begin(), without.keys.end(),
                                      [](const RecreatedKey &k) { return k.kind == RecreatedKey::Kind::Primary; }),
                       without.keys.end());
    // withTable holds only primary keys and the one carrier. So this asks whether the carrier is a
    // non-primary key, which stays after the drop.
    const bool otherKeyCarriesAuto =
        keys.autoIncrementColumn >= 0 &&
        std::any_of(keys.withTable.begin(), keys.withTable.end(), [&](const RecreatedKey &k) {
            return k.kind != RecreatedKey::Kind::Primary && KeyHoldsColumn(k, keys.autoIncrementColumn);
        });
    if (!otherKeyCarriesAuto)
        without.autoIncrementColumn = -1;
    return without;
}

// This is plain substring matching; both parts must appear anywhere in the text.
bool IsDuplicatePrimaryKeyError(const QString &error)
{
    // MariaDB names the key 'PRIMARY', MySQL 8 'table.PRIMARY'.
    return error.contains(QLatin1String("Duplicate entry")) &&
           (error.contains(QLatin1String("for key 'PRIMARY'")) || error.contains(QLatin1String(".PRIMARY'")));
}

QString DropPrimaryKeyStatement(const QString &tableStem, const CRecreatedTable &table)
{
    const CTableKeys keys = SplitTableKeys(table);
    const auto primary = std::find_if(keys.withTable.begin(), keys.withTable.end(),
                                      [](const RecreatedKey &k) { return k.kind == RecreatedKey::Kind::Primary; });
    // A table with no primary key has nothing to drop, and callers get an empty string.
    if (primary == keys.withTable.end())
        return QString();
    QString sql = QStringLiteral("ALTER TABLE ") + QuoteObjectName(tableStem) + QLatin1Char(' ');
    // The key that carries AUTO_INCREMENT: without it the column cannot keep the attribute.
    const bool carriesAuto = keys.autoIncrementColumn >= 0 &&
                             std::none_of(keys.withTable.begin(), keys.withTable.end(), [&](const RecreatedKey &k) {
                                 return k.kind != RecreatedKey::Kind::Primary && KeyHoldsColumn(k, keys.autoIncrementColumn);
                             });
    if (carriesAuto) {
        const CRecreatedColumn &column = table.columns[size_t(keys.autoIncrementColumn)];
        sql += QStringLiteral("MODIFY ") + column.quotedName + QLatin1Char(' ') + column.DefinitionText() +
               QStringLiteral(", ");
    }
    return sql + QStringLiteral("DROP PRIMARY KEY") + table.alterKeepsOptions + QLatin1Char(';');
}
