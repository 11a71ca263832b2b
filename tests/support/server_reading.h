#pragma once
// The server's own reading of a table, the oracle of the tests that compare what the
// program saves with what the server reads from the same files.
#include "support/row_capture.h"
#include "support/test_env.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

// Every row as the bytes of each named column: HEX of each value, <NULL> for NULL, cells
// joined by tabs, rows sorted. A failed query is a test failure.
QStringList ServerRows(const TestServer &server, const QString &db, const QString &table, const QStringList &columns);
// SHOW CREATE TABLE's text, as the client prints it; a failed query is a test failure.
QString ShowCreateTable(const TestServer &server, const QString &db, const QString &table);
// The table's column names in order.
QStringList ColumnNames(const TestServer &server, const QString &db, const QString &table);
// Each column's name, data type, lengths, precision, scale, fraction digits, UNSIGNED and
// ZEROFILL, in order: what a recreated table must give again.
QStringList ColumnTypes(const TestServer &server, const QString &db, const QString &table);
// The preview's saved bytes in ServerRows' form, given each column's data type. Two
// texts keep the forms the preview has always had, which the server reads back as the same
// values: an old-format DATETIME/TIMESTAMP as "YYYY:MM:DD  hh:mm:ss", and an empty SET or
// ENUM as 0; they are put in the server's form here. cellText, when given, writes each
// non-NULL cell from its data type, its bytes so normalised and the cell (HEX of the bytes
// otherwise).
using PreviewCellText = std::function<QString(const QString &dataType, const QByteArray &saved, const CapturedCell &)>;
QStringList PreviewRows(const std::vector<CapturedRow> &rows, const QStringList &dataTypes,
                        const PreviewCellText &cellText = {});
