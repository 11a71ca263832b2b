#include "saving/recreated_table.h"

#include "saving/column_default_sql.h"
#include "saving/column_type_sql.h"
#include "saving/sql_quoting.h"
#include "saving/table_options_sql.h"
#include "tablefiles/decode/stored_value_output.h"
#include "tablefiles/values/value_texts.h"

namespace {

// " AS (expression) VIRTUAL" (or PERSISTENT, or STORED for a MySQL table) for a column
// recreated as a generated one. The expression is SQL the server wrote into the .frm and
// goes back as it was read, byte for byte, like a view's query: the columns it names keep
// their names.
QString GeneratedText(const COLUMNINFO &column, const CTableDefinition &definition)
{
    if (!IsRecreatedGenerated(column))
        return QString();
    const QString kind = column.nGenerated == GeneratedVirtual ? QStringLiteral("VIRTUAL")
                         : definition.m_bMySqlGeneratedColumns ? QStringLiteral("STORED")
                                                               : QStringLiteral("PERSISTENT");
    return QStringLiteral(" AS (") + QString::fromLatin1(column.generatedExpression) + QStringLiteral(") ") + kind;
}

} // namespace

QString CRecreatedColumn::DefinitionText() const
{
    QString text = typeText + charsetText + generatedText;
    // A generated column takes its values from its expression: no NULL clause.
    if (!nullable && generatedText.isEmpty())
        text += QStringLiteral("  not null");
    if (defaultText == QLatin1String("NULL"))
        text += QStringLiteral("  DEFAULT NULL");
    else if (!defaultText.isEmpty())
        text += QStringLiteral(" DEFAULT ") + defaultText;
    return text + extraText + checkText + commentText;
}

CRecreatedTable DescribeRecreatedTable(const CTableDefinition &definition)
{
    CRecreatedTable table;
    const QStringList names = definition.RecreatedColumnNames();
    const CEnumValueList *node = definition.m_pEnumLists;
    bool firstList = true;
    bool generated = false;
    QStringList saved, loaded, jsonSets;
    int i = 0;
    for (const COLUMNINFO &column : definition.m_columns) {
        CRecreatedColumn c;
        c.index = i;
        c.name = names.value(i);
        c.quotedName = ColumnNameSql(c.name);
        c.enumOrSet = column.nType == MYSQL_TYPE_ENUM || column.nType == MYSQL_TYPE_SET;
        // One value list per ENUM or SET column, in column order (a skipped column's too).
        const CEnumValueList *values = nullptr;
        if (c.enumOrSet) {
            if (!firstList && node)
                node = node->m_pNext;
            firstList = false;
            values = node;
        }
        c.recreated = IsRecreated(column);
        c.typeText = RecreatedTypeText(column, values, definition, &c.charsetText);
        c.generatedText = GeneratedText(column, definition);
        // A column of an unknown type holds raw bytes that may not fit its definition or
        // its key: nullable, without a default.
        const bool known = IsKnownType(column.nType);
        c.keyColumn = column.nKeyFlag == KeyFlagKeyColumn && known;
        c.nullable = column.nKeyFlag == KeyFlagNullable || !known;
        c.defaultText = known ? ColumnDefaultSql(column, values) : QStringLiteral("NULL");
        if (c.keyColumn && c.defaultText == QLatin1String("NULL"))
            c.defaultText.clear();
        if (UpdatesToNow(column)) {
            const int digits = TemporalFractionDigits(column);
            c.extraText = digits > 0 ? QStringLiteral(" ON UPDATE CURRENT_TIMESTAMP(%1)").arg(digits)
                                     : QStringLiteral(" ON UPDATE CURRENT_TIMESTAMP");
        }
        if (!column.checkExpression.isEmpty())
            c.checkText = QStringLiteral(" CHECK (") + QString::fromLatin1(column.checkExpression) + QLatin1Char(')');
        c.commentText = CommentClauseSql(column.comment);
        c.autoIncrement = IsAutoIncrement(column);
        if (c.autoIncrement && c.recreated && table.autoIncrementColumn < 0)
            table.autoIncrementColumn = i;
        if (IsSavedValue(column)) {
            saved << c.quotedName;
            if (column.nType == MYSQL_TYPE_JSON) {
                const QString variable = QStringLiteral("@json") + QString::number(i);
                loaded << variable;
                jsonSets << c.quotedName + QLatin1Char('=') + QStringLiteral("CONVERT(") + variable +
                                QStringLiteral(" USING utf8mb4)");
            } else {
                loaded << c.quotedName;
            }
        }
        generated = generated || column.nGenerated != GeneratedNone;
        table.columns.push_back(c);
        ++i;
    }
    if (generated)
        table.savedColumns = QLatin1Char('(') + saved.join(QLatin1Char(',')) + QLatin1Char(')');
    table.loadColumns = jsonSets.isEmpty() ? table.savedColumns
                                           : QLatin1Char('(') + loaded.join(QLatin1Char(',')) + QStringLiteral(") SET ") +
                                                 jsonSets.join(QLatin1Char(','));
    table.keys = RecreatedKeys(definition, &table.skippedKeys);
    for (const CTableCheck &check : definition.m_tableChecks)
        table.checks << QStringLiteral("CONSTRAINT ") + QuoteSqlIdentifier(StoredTextSql(check.name)) +
                            QStringLiteral(" CHECK (") + QString::fromLatin1(check.expression) + QLatin1Char(')');
    table.options = TableOptionClauses(definition);
    for (const QString &option : table.options) {
        if (option.startsWith(QLatin1String("PAGE_CHECKSUM=")))
            table.alterKeepsOptions += QStringLiteral(", ") + option;
    }
    return table;
}
