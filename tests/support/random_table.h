#pragma once
// MyISAM tables made at random from a seed: columns of every type the test server stores,
// table options, rows with edge values, and the churn of a table in use (deletes, updates
// that lengthen rows, inserts into the freed space). The same seed always gives the same
// statements, so a failing seed can be run again and its table read by hand.
#include <QString>
#include <QStringList>

#include <cstdint>
#include <string>
#include <vector>

// How the table's files are left for reading: as the server wrote them (with or without
// deleted rows), without the .MYI, or compressed by myisampack (with or without the .MYI).
enum class RandomTableState { Usable, DeletedRows, MyiMissing, Compressed, CompressedMyiMissing };

bool IsCompressedState(RandomTableState state);
bool IsMyiMissingState(RandomTableState state);
std::string StateName(RandomTableState state);

struct CRandomTable
{
    QString name;
    QStringList columns; // column definitions, then the primary key if any
    QString options;     // table options after ENGINE=MyISAM
    QStringList statements; // inserts and churn, run with an empty sql_mode
    QString fallbackRow;    // one insert, for a table that the churn left empty
    RandomTableState state = RandomTableState::Usable;
    bool classicFrm = false; // read with the classic-layout copy of its .frm
    // Made while the server writes TIME, DATETIME and TIMESTAMP in MySQL 5.6's format
    // (mysql56_temporal_format ON) rather than MariaDB's own.
    bool temporal56 = false;
    // Columns of such a table that are then kept in MariaDB's own format, as in a table of
    // MySQL 5.6 that grew from one of MySQL 5.5 (see support/old_temporal_columns.h).
    QStringList oldTemporalColumns;

    QString CreateStatement() const;
};

// Seeds from this one on also give the tables secondary keys of every kind: plain, unique,
// prefix, FULLTEXT, SPATIAL and unique keys on long values, up to 63 of them, with comments
// and names that need quoting; the seeds below it give a primary key at most.
inline constexpr uint64_t kFirstKeysSeed = 1000000;
bool IsKeysSeed(uint64_t seed);
// About half the seeds make their tables in MySQL 5.6's temporal format, with more TIME,
// DATETIME and TIMESTAMP columns and more of their edge values; the others make them as
// before, in MariaDB's own format.
bool IsTemporal56Seed(uint64_t seed);

std::vector<CRandomTable> MakeRandomTables(uint64_t seed);
