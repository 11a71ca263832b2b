#pragma once
// Compares a loaded table definition with what the test server reports for the same table
// (information_schema.COLUMNS and SHOW KEYS): names, type codes, lengths, nullability,
// UNSIGNED and the key string.
#include <QString>
#include <QStringList>
#include <vector>

class CTableDefinition;
struct TestServer;

// Empty when the definition matches the server's table db.table; otherwise one line per
// difference. keyString is the reader's key string for the table.
QStringList CompareDefinitionWithServer(const TestServer &server, const QString &db, const QString &table,
                                        const CTableDefinition &definition, const QString &keyString);

// The server's key string for a table: the 1-based positions of the first key's columns,
// back to back, when that key is the primary key; empty otherwise.
QString ServerKeyString(const TestServer &server, const QString &db, const QString &table,
                        std::vector<int> *positions = nullptr, QString *error = nullptr);
