#include "saving/table_keys.h"

#include "saving/column_sql.h"
#include "saving/recreated_column.h"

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
    return bits >= 64 ? UINT64_MAX : (uint64_t(1) << bits) - 1;
}

bool KeyHoldsColumn(const RecreatedKey &key, int column)
{
    for (const RecreatedKeyPart &part : key.parts) {
        if (part.column == column)
            return true;
    }
    return false;
}

} // namespace

CTableKeys SplitTableKeys(const CTableDefinition &definition, QStringList *skipped)
{
    CTableKeys split;
    int autoColumn = -1;
    int index = 0;
    for (const COLUMNINFO &column : definition.m_columns) {
        if (IsAutoIncrement(column) && IsRecreated(column)) {
            autoColumn = index;
            break;
        }
        ++index;
    }
    bool autoKeyFound = false;
    for (RecreatedKey &key : RecreatedKeys(definition, skipped)) {
        const bool primary = key.kind == RecreatedKey::Kind::Primary;
        // FULLTEXT and SPATIAL keys cannot carry AUTO_INCREMENT.
        const bool carriesAuto = !autoKeyFound && autoColumn >= 0 && KeyHoldsColumn(key, autoColumn) &&
                                 (key.kind == RecreatedKey::Kind::Primary || key.kind == RecreatedKey::Kind::Unique ||
                                  key.kind == RecreatedKey::Kind::Plain);
        autoKeyFound = autoKeyFound || carriesAuto;
        if (primary || carriesAuto)
            split.withTable.push_back(std::move(key));
        else
            split.added.push_back(std::move(key));
    }
    // The primary key comes first, as the server lists it.
    std::stable_partition(split.withTable.begin(), split.withTable.end(),
                          [](const RecreatedKey &k) { return k.kind == RecreatedKey::Kind::Primary; });
    split.autoIncrementColumn = autoKeyFound ? autoColumn : -1;
    return split;
}

QString AutoIncrementOption(const CTableDefinition &definition, int autoIncrementColumn, int64_t storedCounter)
{
    if (autoIncrementColumn < 0 || autoIncrementColumn >= int(definition.m_columns.size()))
        return QString();
    const COLUMNINFO &column = *std::next(definition.m_columns.begin(), autoIncrementColumn);
    // The counter holds the last value handed out; the next one is past it.
    if (storedCounter > 0 && uint64_t(storedCounter) < LargestIntegerValue(column))
        return QStringLiteral(" AUTO_INCREMENT=") + QString::number(storedCounter + 1);
    return QString();
}

bool IsDuplicatePrimaryKeyError(const QString &error)
{
    // MariaDB names the key 'PRIMARY', MySQL 8 'table.PRIMARY'.
    return error.contains(QLatin1String("Duplicate entry")) &&
           (error.contains(QLatin1String("for key 'PRIMARY'")) || error.contains(QLatin1String(".PRIMARY'")));
}

QString DropPrimaryKeyStatement(const QString &tableStem, const CTableDefinition &definition)
{
    const CTableKeys keys = SplitTableKeys(definition);
    const auto primary = std::find_if(keys.withTable.begin(), keys.withTable.end(),
                                      [](const RecreatedKey &k) { return k.kind == RecreatedKey::Kind::Primary; });
    if (primary == keys.withTable.end())
        return QString();
    QString sql = QStringLiteral("ALTER TABLE ") + QuoteObjectName(tableStem) + QLatin1Char(' ');
    // The key that carries AUTO_INCREMENT: without it the column cannot keep the attribute.
    const bool carriesAuto = keys.autoIncrementColumn >= 0 &&
                             std::none_of(keys.withTable.begin(), keys.withTable.end(), [&](const RecreatedKey &k) {
                                 return k.kind != RecreatedKey::Kind::Primary && KeyHoldsColumn(k, keys.autoIncrementColumn);
                             });
    if (carriesAuto) {
        const CRecreatedColumn &column = DescribeRecreatedTable(definition).columns[size_t(keys.autoIncrementColumn)];
        sql += QStringLiteral("MODIFY ") + column.quotedName + QLatin1Char(' ') + column.DefinitionText() +
               QStringLiteral(", ");
    }
    return sql + QStringLiteral("DROP PRIMARY KEY;");
}
