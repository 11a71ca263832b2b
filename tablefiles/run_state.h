#pragma once
// The process-wide state of the table-files layer: the run flags of a retrieval, the row
// index and block figures the decoders advance, the per-row working values of the value
// texts, and the scan lists of the folder catalogue. Flags polled across threads are
// atomics; the rest is written by one worker at a time (the record worker and the saving
// thread never run together).
#include <QString>
#include <QStringList>
#include <atomic>
#include <vector>

// A retrieval runs while this (and the pane's own flag) is set; clearing it stops the loop.
extern std::atomic<int> g_bRetrieving;
// 0 no save runs, 1 script files, 2 a MySQL server. Set by the save launcher.
extern std::atomic<int> g_nSaveMode;
// The values of g_nSaveMode by name.
enum class SaveMode : int { None = 0, Script = 1, Server = 2 };
inline SaveMode SaveModeNow() { return static_cast<SaveMode>(g_nSaveMode.load()); }

// Index of the row being decoded: -1 before the first row of a table.
extern std::atomic<int> g_nRecordIndex;
// The row index the decoders on this thread advance: g_nRecordIndex, unless the thread
// keeps its own (a worker decoding rows ahead of the walk must not move the shown index,
// and threads sharing one counter would fight over it).
std::atomic<int> &ThreadRecordIndex();
// Gives this thread a counter of its own (null: back to g_nRecordIndex).
void SetThreadRecordIndex(std::atomic<int> *own);
extern long long g_llDataFileSize;
// The block length of the row at the walk's current start, per thread (range readers walk too).
extern thread_local int g_nBlockLength;
// SET columns before the first variable-length column, counted per table.
extern int g_nSetColumns;

// The name of the object being saved (or last clicked in the tree).
extern QString g_strCurrentObject;

// Per-row working values of the value texts (bit text, BLOB size text, SET bit positions).
extern QString g_strBitText;
extern QString g_strBlobSizeText;
extern int g_nSetBitCount;
extern std::vector<int> g_arrSetBitPositions;

// The scan lists: pairs matched by index; an entry goes into both lists of a pair or neither.
extern QStringList g_arrViewNames;
extern QStringList g_arrViewBaseTables;
extern QStringList g_arrTriggerNames;
extern QStringList g_arrTriggerTables;
extern QStringList g_arrPkTables;
extern QStringList g_arrPkFields;
extern int g_nTableCount;
