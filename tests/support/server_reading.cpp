/*
 * Reads a table back through the test server in forms that can be compared directly. ServerRows
 * hex-encodes the named columns of every row. ShowCreateTable and the information_schema queries
 * give the table's definition. PreviewRows turns captured preview rows into the same tab-joined
 * hex text, with the same NULL marker. Both row lists are sorted, so the order in which rows are
 * stored or captured does not matter.
 */
#include "support/server_reading.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

QStringList ServerRows(const TestServer &server, const QString &db, const QString &table, const QStringList &columns)
{
    QStringList exprs;
    for (const QString &c : columns)
        exprs << QStringLiteral("IFNULL(HEX(CONCAT(`%1`)),'<NULL>')").arg(c);
    QString error;
    QStringList rows = server.Query("SELECT " + exprs.join(",") + " FROM `" + table + "`", db, &error);
    EXPECT_TRUE(error.isEmpty()) << table.toStdString() << ": " << error.toStdString();
    rows.sort();
    return rows;
}

QString ShowCreateTable(const TestServer &server, const QString &db, const QString &table)
{
    QString error;
    const QStringList rows = server.Query("SHOW CREATE TABLE `" + table + "`", db, &error);
    EXPECT_TRUE(error.isEmpty()) << db.toStdString() << ": " << error.toStdString();
    // The client prints the table name, a tab, then the statement. With -B its newlines arrive
    // escaped, so the whole statement sits in the first row's second field. A failed query gives
    // an empty list, and so an empty string here.
    return rows.value(0).section('\t', 1);
}

QStringList ColumnNames(const TestServer &server, const QString &db, const QString &table)
{
    return server.Query("SELECT column_name FROM information_schema.columns WHERE table_schema='" + db +
                        "' AND table_name='" + table + "' ORDER BY ordinal_position");
}

QStringList ColumnTypes(const TestServer &server, const QString &db, const QString &table)
{
    return server.Query("SELECT column_name, data_type, IFNULL(character_maximum_length,'-'), "
                        "IFNULL(numeric_precision,'-'), IFNULL(numeric_scale,'-'), IFNULL(datetime_precision,'-'), "
                        "column_type LIKE '%unsigned%', column_type LIKE '%zerofill%' FROM information_schema.columns WHERE table_schema='" +
                        db + "' AND table_name='" + table + "' ORDER BY ordinal_position");
}

QStringList PreviewRows(const std::vector<CapturedRow> &rows, const QStringList &dataTypes,
                        const PreviewCellText &cellText)
{
    static const QRegularExpression colonDate(QStringLiteral("^(\\d{4}):(\\d\\d):(\\d\\d)  (\\d\\d:\\d\\d:\\d\\d)$"));
    QStringList out;
    for (const CapturedRow &r : rows) {
        QStringList cells;
        for (size_t i = 0; i < r.cells.size(); ++i) {
            const CapturedCell &c = r.cells[i];
            QByteArray saved(c.saved.data(), int(c.saved.size()));
            const QString type = dataTypes.value(int(i));
            // An empty SET or ENUM is saved as "0", while the server's HEX of the empty string is
            // empty, so it is cleared to match.
            if ((type == "set" || type == "enum") && saved == "0")
                saved.clear();
            // Example: "2009:05:17  10:20:30", with colons in the date and two spaces, becomes
            // "2009-05-17 10:20:30" when the column is a datetime or timestamp.
            const QRegularExpressionMatch m = colonDate.match(QString::fromLatin1(saved));
            if ((type == "datetime" || type == "timestamp") && m.hasMatch())
                saved = (m.captured(1) + "-" + m.captured(2) + "-" + m.captured(3) + " " + m.captured(4)).toLatin1();
            // NULL is decided from the cell's flag, not from its bytes, so a NULL cell with
            // leftover bytes still prints <NULL>.
            if (c.isNull)
                cells << QStringLiteral("<NULL>");
            else if (cellText)
                cells << cellText(type, saved, c);
            else
                cells << QString::fromLatin1(saved.toHex().toUpper());
        }
        out << cells.join('\t');
    }
    out.sort();
    return out;
}
