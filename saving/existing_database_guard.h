#pragma once
// Guards on saving into a database that already exists on a live server: the server's own
// schemas are never offered as a target, and tables (or views) that a save would drop and
// create again are named to the user once before anything is replaced.
#include <QString>
#include <QStringList>

// mysql, information_schema, performance_schema and sys, whatever their case.
bool IsServerSystemSchema(const QString &name);

// The first words of the question; the rest names the database and the tables.
inline constexpr char kReplaceQuestionStart[] = "These tables already exist in the database";

// Asks the server (host, port, user and password of the saving settings) which of names
// already exist as tables or views in database, and when some do, asks once whether to
// replace them. True when nothing exists or the user answers Yes. False after No, or when
// the server could not be asked (its message has been shown).
bool ConfirmReplacingExistingTables(const QString &database, const QStringList &names);
