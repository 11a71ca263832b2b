/*
 * Supplies test doubles and helpers. CRowCaptureSink gathers cells into a current row between
 * BeginRow and EndRow or AbandonRow, and keeps ended and abandoned rows apart.
 * DefinitionFromServer builds a CTableDefinition from information_schema, and ServerRowsHex
 * fetches a server's rows as raw bytes for comparison. Preview loads a .frm definition, runs
 * RetrieveTableRecords into a CCapturePane with g_bRetrieving raised, and returns a copy of the
 * pane's sink.
 */
#include "support/row_capture.h"

#include "support/test_env.h"
#include "tablefiles/preview/record_retrieval.h"
#include "tablefiles/run_state.h"

#include <QCryptographicHash>
#include <QFile>
#include <QRegularExpression>

#include <algorithm>

void CRowCaptureSink::BeginRow(int rowIndex)
{
    // The reset keeps cells of an earlier row, ended or not, from carrying into this one.
    m_current = CapturedRow();
    m_current.index = rowIndex;
    m_open = true;
}

// kind is ignored, and each call appends one cell in the order the decoder reports them.
void CRowCaptureSink::Value(std::string_view saved, std::string_view shown, CellKind)
{
    CapturedCell c;
    c.saved.assign(saved);
    c.shown.assign(shown);
    m_current.cells.push_back(std::move(c));
}

void CRowCaptureSink::Null(std::string_view shown)
{
    CapturedCell c;
    c.isNull = true;
    c.shown.assign(shown);
    m_current.cells.push_back(std::move(c));
}

void CRowCaptureSink::NoValue(std::string_view shown)
{
    CapturedCell c;
    c.noValue = true;
    c.shown.assign(shown);
    m_current.cells.push_back(std::move(c));
}

void CRowCaptureSink::EndRow()
{
    // Without an open row nothing is stored, so a second EndRow cannot push the same row twice.
    if (m_open)
        rows.push_back(std::move(m_current));
    m_open = false;
}

void CRowCaptureSink::AbandonRow()
{
    // With keepAbandoned false the row's cells are dropped. The next BeginRow clears them.
    if (m_open && keepAbandoned) {
        m_current.abandoned = true;
        abandoned.push_back(std::move(m_current));
    }
    m_open = false;
}

static QStringList SplitEnumValues(const QString &columnType)
{
    // enum('a','b''c') -> a, b'c   (values never hold a backslash here)
    QStringList values;
    const int open = columnType.indexOf(QLatin1Char('('));
    const int close = columnType.lastIndexOf(QLatin1Char(')'));
    // A type with no parenthesised list gives no values.
    if (open < 0 || close <= open)
        return values;
    const QString body = columnType.mid(open + 1, close - open - 1);
    QString cur;
    bool inQuote = false;
    for (int i = 0; i < body.size(); ++i) {
        const QChar ch = body[i];
        // Text outside quotes, such as commas and spaces, is skipped. Inside quotes a doubled
        // quote becomes one quote in the value.
        if (inQuote) {
            if (ch == QLatin1Char('\'')) {
                if (i + 1 < body.size() && body[i + 1] == QLatin1Char('\'')) {
                    cur += ch;
                    ++i;
                } else {
                    inQuote = false;
                    values << cur;
                    cur.clear();
                }
            } else {
                cur += ch;
            }
        } else if (ch == QLatin1Char('\'')) {
            inQuote = true;
        }
    }
    return values;
}

bool DefinitionFromServer(const TestServer &server, const QString &db, const QString &table, CTableDefinition &holder,
                          CDefinitionMaker &maker, QString *error)
{
    // Each row carries nine tab-separated fields, ending with the collation ID. A column with no
    // collation gets 63.
    const QStringList rows = server.Query(
        QStringLiteral("SELECT COLUMN_NAME, DATA_TYPE, COLUMN_TYPE, IFNULL(CHARACTER_OCTET_LENGTH,0), "
                       "IFNULL(NUMERIC_PRECISION,0), IFNULL(NUMERIC_SCALE,0), IS_NULLABLE, COLUMN_KEY, "
                       "IFNULL((SELECT ID FROM information_schema.COLLATIONS l WHERE l.COLLATION_NAME = "
                       "c.COLLATION_NAME), 63) "
                       "FROM information_schema.COLUMNS c WHERE TABLE_SCHEMA='%1' AND TABLE_NAME='%2' "
                       "ORDER BY ORDINAL_POSITION")
            .arg(db, table),
        QString(), error);
    if (rows.isEmpty()) {
        // The own message is set only when Query left *error empty, so a server error is not
        // overwritten.
        if (error && error->isEmpty())
            *error = QStringLiteral("no columns for %1.%2").arg(db, table);
        return false;
    }
    std::vector<ColumnSpec> specs;
    std::vector<QStringList> lists;
    std::vector<uint16_t> collations; // as the .frm would record them
    for (const QString &line : rows) {
        const QStringList f = line.split(QLatin1Char('\t'));
        // A short line ends the build with false and leaves *error untouched.
        if (f.size() < 9)
            return false;
        collations.push_back(static_cast<uint16_t>(f[8].toInt()));
        ColumnSpec c;
        c.name = f[0];
        const QString t = f[1].toLower();
        const QString columnType = f[2].toLower();
        const int octets = f[3].toInt();
        const int precision = f[4].toInt();
        const int scale = f[5].toInt();
        c.isUnsigned = columnType.contains(QLatin1String("unsigned"));
        // A nullable column gets 0. A NOT NULL column gets 2 when it is the primary key and 1
        // otherwise.
        c.keyFlag = f[6] == QLatin1String("YES") ? 0 : (f[7] == QLatin1String("PRI") ? 2 : 1);
        static const QHash<QString, int> codes{
            {"tinyint", 1},    {"smallint", 2},    {"int", 3},         {"float", 4},       {"double", 5},
            {"timestamp", 7},  {"bigint", 8},      {"mediumint", 9},   {"date", 14},       {"time", 11},
            {"datetime", 12},  {"year", 13},       {"varchar", 15},    {"varbinary", 15},  {"decimal", 246},
            {"enum", 247},     {"set", 248},       {"tinytext", 249},  {"tinyblob", 249},  {"mediumtext", 250},
            {"mediumblob", 250}, {"longtext", 251}, {"longblob", 251}, {"text", 252},      {"blob", 252},
            {"char", 254},     {"binary", 254}};
        // A data type not in the table gets code 0 and falls to the default length.
        c.type = codes.value(t, 0);
        switch (c.type) {
        // DECIMAL(10,2) gives 100 * 2 + 10 + 2 = 212.
        case 246: c.length = 100 * scale + precision + 2; break;
        case 15:
        case 254:
        case 249:
        case 250:
        case 251:
        // String and BLOB lengths are byte lengths, so a VARCHAR(10) in a 4-byte character set
        // gives 40.
        case 252: c.length = octets; break;
        case 247:
        case 248:
            c.length = 1;
            // The list is split from f[2], not the lowered columnType, so values keep their case.
            // Lists are added in column order.
            lists.push_back(SplitEnumValues(f[2]));
            break;
        // Types with no numeric precision, such as DATE, get 1.
        default: c.length = precision > 0 ? precision : 1; break;
        }
        specs.push_back(c);
    }
    maker.Fill(holder, specs);
    size_t k = 0;
    // Collations are set after Fill, one per column in order. Columns beyond the query's count get
    // 0.
    for (COLUMNINFO &column : holder.m_columns)
        column.nCharset = k < collations.size() ? collations[k++] : 0;
    maker.SetEnumLists(lists);
    // The bound of an ENUM index: the values and the list openings of the definition.
    holder.m_nEnumValueCount = 0;
    // Each list counts its values plus one, so lists of 3 and 2 values give 4 + 3 = 7.
    for (const QStringList &l : lists)
        holder.m_nEnumValueCount += static_cast<int>(l.size()) + 1;
    return true;
}

std::vector<std::vector<ServerCell>> ServerRowsHex(const TestServer &server, const QString &db,
                                                   const QStringList &columns, const QString &fromWhere,
                                                   QString *error)
{
    QStringList exprs;
    for (const QString &c : columns)
        exprs << QStringLiteral("IFNULL(HEX(CONCAT(`%1`)),'<NULL>')").arg(c);
    const QByteArray raw = server.QueryRaw(QStringLiteral("SELECT %1 %2").arg(exprs.join(QLatin1Char(',')), fromWhere), db, error);
    std::vector<std::vector<ServerCell>> out;
    for (const QByteArray &line : raw.split('\n')) {
        // Blank lines, including the one after the last newline, are skipped.
        if (line.isEmpty())
            continue;
        std::vector<ServerCell> row;
        for (const QByteArray &cell : line.split('\t')) {
            ServerCell c;
            if (cell == "<NULL>")
                c.isNull = true;
            else
                c.bytes = QByteArray::fromHex(cell);
            row.push_back(c);
        }
        out.push_back(std::move(row));
    }
    return out;
}

QString FileSha256(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    QCryptographicHash h(QCryptographicHash::Sha256);
    // The whole file is read through the device.
    h.addData(&f);
    return QString::fromLatin1(h.result().toHex());
}

QStringList IdsInOrder(const std::vector<CapturedRow> &rows)
{
    std::vector<long long> ids;
    for (const CapturedRow &row : rows)
        ids.push_back(row.cells.empty() ? 0 : QString::fromStdString(row.cells.front().saved).toLongLong());
    std::sort(ids.begin(), ids.end());
    QStringList out;
    for (long long id : ids)
        out << QString::number(id);
    return out;
}

namespace {

CRowCaptureSink Preview(const QString &definition, const QString &table, bool keepAbandoned, QString *infoTexts)
{
    CTableDefinition list;
    if (list.LoadTableDefinition(definition) != 0) {
        ADD_FAILURE() << "no definition beside " << definition.toStdString();
        return CRowCaptureSink();
    }
    CCapturePane pane(list);
    pane.sink.keepAbandoned = keepAbandoned;
    // g_bRetrieving is raised only for the duration of the retrieval.
    g_bRetrieving = 1;
    RetrieveTableRecords(pane, table);
    g_bRetrieving = 0;
    if (infoTexts)
        *infoTexts = pane.infoTexts.join("\n");
    // The sink is returned by value, so the caller keeps its rows after the pane is destroyed.
    return pane.sink;
}

} // namespace

std::vector<CapturedRow> PreviewTableRows(const QString &indexPath, QString *infoTexts)
{
    // The .MYI path serves both to find the .frm and as the table to read, and abandoned rows are
    // not kept.
    return Preview(indexPath, indexPath, false, infoTexts).rows;
}

CRowCaptureSink PreviewTableSink(const QString &definition, const QString &table)
{
    return Preview(definition, table, true, nullptr);
}
