#pragma once
// Writes table definitions (.frm) in the classic MySQL 5 layout for tests.
//
// The test server (MariaDB 10.11) writes real .MYD/.MYI files but a compact newer .frm that
// the program's readers do not read. These helpers turn such a table into a classic file:
//   key section at 4096 (key parts from 4110), default record after it, form information at
//   8192 (12288 when the key section and default record do not fit below 8192), screen and
//   field counts at 8448/8450, the first screen header at 8480 and the name entries from
//   8528 (12624), then the 17-byte field records, the names text, the value lists.
// The output opens on the real server with the server's own .MYD/.MYI (same columns, same
// keys), so a test can pair it with data files the server wrote.
//
// Typical use:
//   TestServer server = TestServer::FromEnvironment();
//   server.Exec("CREATE DATABASE IF NOT EXISTS xyz_db");
//   QString error;
//   ASSERT_TRUE(BuildClassicFrmFromColumns(server, "xyz_db", "t",
//       {"id INT NOT NULL", "name VARCHAR(20)", "PRIMARY KEY (id)"}, outPath, &error)) << ...;
//
// Old temporal types (TIME/DATETIME/TIMESTAMP as codes 11/12/7) come out as long as the
// table is created while @@mysql56_temporal_format is OFF (the test server's setting).
#include "support/file_bytes.h" // ReadFileBytes/WriteFileBytes for damage cases

#include <QByteArray>
#include <QString>
#include <QStringList>

struct TestServer;

// The classic image of a compact (or classic) .frm image. False with *error when the image
// cannot be read or holds something the classic layout here does not carry (virtual
// columns, expression defaults, partitions).
bool ConvertFrmToClassic(const QByteArray &frm, QByteArray *classic, QString *error = nullptr);

// Reads <dataDir>/<db>/<table>.frm of the server's table and writes its classic form to
// outPath (which may be the server's own .frm: the server then reads the classic file after
// FLUSH TABLES).
bool BuildClassicFrmFromServer(const TestServer &server, const QString &db, const QString &table,
                               const QString &outPath, QString *error = nullptr);

// Creates (drops first) table db.table on the server with the given column and key
// definitions, e.g. {"id INT NOT NULL", "name VARCHAR(20)", "PRIMARY KEY (id)"}, as a
// MyISAM table in latin1 (unless a definition says otherwise; extra table options may be
// passed in tableOptions), then writes its classic .frm to outPath. The database must exist.
bool BuildClassicFrmFromColumns(const TestServer &server, const QString &db, const QString &table,
                                const QStringList &columnDefinitions, const QString &outPath,
                                QString *error = nullptr, const QString &tableOptions = QString());

// The offsets of the sections inside a classic image (for tests that damage one on purpose).
struct ClassicFrmLayout
{
    int formInfo = 0;     // 8192 or 12288
    int namesBlock = 0;   // first name entry: formInfo + 336
    int fieldRecords = 0; // first 17-byte field record
    int namesText = 0;    // the 0xFF that opens the names text
    int valueLists = 0;   // first byte after the names text (ENUM/SET lists)
    int fieldCount = 0;
    int screenCount = 0;
};
bool DescribeClassicFrm(const QByteArray &classic, ClassicFrmLayout *layout);
