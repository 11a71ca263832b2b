#pragma once
// Saves one table: its structure first, then every row of its .MYD through the row decoders,
// into numbered data files with one Load.sql line each (script mode) or as INSERT statements
// (server mode); guards the free disk space, polls Stop per row and reports one summary row.
#include "tablefiles/walk/table_walk.h"

#include <QString>
#include <cstdint>
#include <functional>

class CTableDefinition;
class CADOConnection;
class CErrorLog;

// Data files roll over past this length; the script-mode disk guard trips below twice it.
inline constexpr int64_t kDataFileRollOverBytes = 52428800;
inline constexpr int64_t kScriptFreeSpaceFloor = 104857600;
inline constexpr int64_t kServerFreeSpaceFloor = 1024;

struct CTableSaveContext
{
    // The progress dialog's definition; the table's definition is loaded into it.
    CTableDefinition *definition = nullptr;
    // The definition the main pane's preview list shows (the decoders' preview
    // argument); may be null.
    CTableDefinition *previewDefinition = nullptr;
    CADOConnection *connection = nullptr;
    CErrorLog *errorLog = nullptr;
    // When set, receives what the table's walk did with its rows (found, delivered to the
    // data file or the server, dropped, and the first drop's reason).
    CTableWalkResult *walkResult = nullptr;
    // AddSummaryRow(position, name, status) of the progress dialog.
    std::function<void(int, const QString &, const QString &)> addSummaryRow;
};


// The file name of an index path less a final ".MYI".
QString TableNameFromIndexPath(const QString &path);
// "<table>_Insert.isql(<n>)".
QString DataFileName(const QString &tableName, int number);
// The Load.sql line of a data file in the save folder (ends in CR LF).
QString BuildLoadLine(const QString &saveFolder, const QString &fileName, const QString &tableName,
                      const QString &columnList = QString());

// Saves the table of strIndexPath (database folder, separator, name, ".MYI"). The two
// middle arguments are kept for the callers' sake and not used.
void SaveTableData(const QString &strIndexPath, int, int, int nIndex, const CTableSaveContext &context);
