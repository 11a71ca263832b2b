#include "saving/recreated_key.h"

#include "saving/sql_quoting.h"
#include "tablefiles/definition/collation_table.h"

#include <algorithm>
#include <iterator>

namespace {

bool IsLongValueType(int type)
{
    return IsBlobType(type) || type == MYSQL_TYPE_JSON ||
           type == MYSQL_TYPE_GEOMETRY;
}

RecreatedKey::Kind KindOf(const FrmKey &key, bool primary)
{
    if (primary)
        return RecreatedKey::Kind::Primary;
    if (key.IsFulltext())
        return RecreatedKey::Kind::Fulltext;
    if (key.IsSpatial())
        return RecreatedKey::Kind::Spatial;
    return key.IsUnique() ? RecreatedKey::Kind::Unique : RecreatedKey::Kind::Plain;
}

QString UsingText(const FrmKey &key, RecreatedKey::Kind kind)
{
    if (kind == RecreatedKey::Kind::Fulltext || kind == RecreatedKey::Kind::Spatial)
        return QString();
    switch (key.algorithm) {
    case kFrmKeyAlgorithmBtree:
        return QStringLiteral(" USING BTREE");
    case kFrmKeyAlgorithmHash:
    case kFrmKeyAlgorithmLongHash: // MariaDB makes its hidden hash again for the UNIQUE key
        return QStringLiteral(" USING HASH");
    default:
        return QString();
    }
}

// The characters a part keeps of its column: 0 for the whole column, -1 when a key that needs
// a length does not give one. The file keeps bytes; the key is declared in characters.
int PrefixCharacters(const COLUMNINFO &column, int partBytes, RecreatedKey::Kind kind, bool hashed)
{
    if (kind == RecreatedKey::Kind::Fulltext || kind == RecreatedKey::Kind::Spatial)
        return 0;
    const bool longValue = IsLongValueType(column.nType);
    if (!longValue && !IsCharOrVarcharType(column.nType))
        return 0;
    if (partBytes <= 0)
        return longValue && !hashed ? -1 : 0;
    int whole = column.nLength;
    if (column.bCompressed && column.nType == MYSQL_TYPE_VARCHAR)
        whole -= 1; // the stored values' header byte
    if (!longValue && partBytes >= whole)
        return 0;
    const CCollationInfo *collation = FindCollation(column.nCharset);
    const int perCharacter = collation && collation->maxBytes > 0 ? collation->maxBytes : 1;
    return std::max(1, partBytes / perCharacter);
}

} // namespace

std::vector<RecreatedKey> RecreatedKeys(const CTableDefinition &definition, QStringList *skipped)
{
    std::vector<RecreatedKey> keys;
    const int columnCount = int(definition.m_columns.size());
    // The names the create statement gave the columns, in the same byte form: a key on a
    // renamed damaged name or on a name past ASCII must name the column the table has.
    const QStringList names = definition.RecreatedColumnNames();
    if (definition.m_keys.empty()) {
        // A key section that cannot be read still tells the primary key through the
        // columns' key flags.
        const std::vector<int> primary = definition.PrimaryKeyColumns();
        if (!primary.empty()) {
            RecreatedKey key;
            key.kind = RecreatedKey::Kind::Primary;
            key.name = QStringLiteral("PRIMARY");
            for (const int column : primary)
                key.parts.push_back({column, ColumnNameSql(names.value(column)), 0, false});
            keys.push_back(std::move(key));
        }
        return keys;
    }
    for (size_t k = 0; k < definition.m_keys.size(); ++k) {
        const FrmKey &stored = definition.m_keys[k];
        RecreatedKey key;
        key.kind = KindOf(stored, k == 0 && stored.name == "PRIMARY");
        key.name = QString::fromLatin1(stored.name);
        key.usingText = UsingText(stored, key.kind);
        // SHOW CREATE TABLE names a key's own block size where it is not the table's.
        if ((stored.flags & kFrmKeyUsesBlockSize) && stored.blockSize != definition.m_tableOptions.keyBlockSize)
            key.blockSizeText = QStringLiteral(" KEY_BLOCK_SIZE=") + QString::number(stored.blockSize);
        key.commentText = CommentClauseSql(stored.comment);
        key.ignored = stored.ignored && key.kind != RecreatedKey::Kind::Primary;
        QString reason;
        if (stored.fields.empty())
            reason = QStringLiteral("it names no column");
        for (size_t j = 0; j < stored.fields.size() && reason.isEmpty(); ++j) {
            const int column = stored.fields[j] - 1;
            if (column < 0 || column >= columnCount || column >= definition.m_arrColumnNames.size()) {
                reason = QStringLiteral("its column number %1 is not one of the table's").arg(stored.fields[j]);
                break;
            }
            const COLUMNINFO &info = *std::next(definition.m_columns.begin(), column);
            if (!IsRecreated(info)) {
                reason = QStringLiteral("its column %1 is not recreated").arg(definition.m_arrColumnNames.value(column));
                break;
            }
            RecreatedKeyPart part;
            part.column = column;
            part.quotedName = ColumnNameSql(names.value(column));
            part.descending = j < stored.partDescending.size() && stored.partDescending[j];
            const int bytes = j < stored.partLengths.size() ? stored.partLengths[j] : 0;
            part.prefixLength =
                PrefixCharacters(info, bytes, key.kind, stored.algorithm == kFrmKeyAlgorithmLongHash);
            if (part.prefixLength < 0) {
                reason = QStringLiteral("the length of its part on column %1 cannot be read")
                             .arg(definition.m_arrColumnNames.value(column));
                break;
            }
            key.parts.push_back(part);
        }
        if (!reason.isEmpty()) {
            if (skipped)
                skipped->append(QStringLiteral("key ") + QuoteSqlIdentifier(key.name) + QStringLiteral(" was not saved: ") +
                                reason);
            continue;
        }
        keys.push_back(std::move(key));
    }
    return keys;
}

QString KeyDefinitionSql(const RecreatedKey &key)
{
    static const char *const kWords[] = {"PRIMARY KEY", "UNIQUE KEY", "KEY", "FULLTEXT KEY", "SPATIAL KEY"};
    QString text = QLatin1String(kWords[int(key.kind)]);
    // The primary key's name is always PRIMARY and is not written.
    if (key.kind != RecreatedKey::Kind::Primary)
        text += QLatin1Char(' ') + QuoteSqlIdentifier(key.name);
    QStringList parts;
    for (const RecreatedKeyPart &part : key.parts) {
        QString p = part.quotedName;
        if (part.prefixLength > 0)
            p += QLatin1Char('(') + QString::number(part.prefixLength) + QLatin1Char(')');
        if (part.descending)
            p += QStringLiteral(" DESC");
        parts << p;
    }
    return text + QStringLiteral(" (") + parts.join(QLatin1Char(',')) + QLatin1Char(')') + key.usingText +
           key.blockSizeText + key.commentText + (key.ignored ? QStringLiteral(" IGNORED") : QString());
}
