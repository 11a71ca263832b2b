#pragma once
// The first 4,096 bytes of a table's .MYI index file: whether the index header can be
// trusted, how many records the table holds, and how each column is laid out in a row.
// Its state (the usable test, the record count) is read by ReadMyiState (myi_state.h).
#include "tablefiles/datafile/myi_state.h"

#include <QString>
#include <atomic>
#include <cstdint>
#include <vector>

// Where the base information is read when the header's own base position is not believable.
inline constexpr int kMyiDefaultBasePosition = 176;

struct MYIBASEINFO
{
    int64_t keyStart = 0;
    int64_t maxDataFileLength = 0;
    int64_t maxKeyFileLength = 0;
    uint32_t records = 0;
    uint32_t reloc = 0;
    uint32_t meanRowLength = 0;
    uint32_t recLength = 0;
    uint32_t packRecLength = 0;
    uint32_t minPackLength = 0;
    uint32_t maxPackLength = 0;
    uint32_t minBlockLength = 0;
    uint32_t fields = 0;      // the number of column-layout entries (set to columns + 1)
    uint32_t packFields = 0;
    int32_t recRefLength = 0;
    int32_t keyRefLength = 0;
    int32_t keys = 0;
    int32_t autoKey = 0;
    uint16_t blobs = 0;
    uint16_t packBits = 0;    // bytes of pack flags at the start of a dynamic row
    uint16_t maxKeyBlockLength = 0;
    uint16_t maxKeyLength = 0;
    uint16_t extraAllocBytes = 0;
    int32_t extraAllocPercent = 0;
    int32_t raidType = 0;
    uint16_t raidChunks = 0;
    uint32_t raidChunkSize = 0;
};

struct MYIKEYDEF
{
    uint8_t keySegs = 0;
    uint16_t flag = 0;
    uint8_t keyAlg = 0;
    uint16_t blockLength = 0;
    uint16_t underflowBlockLength = 0;
    uint16_t keyLength = 0;
    uint16_t minLength = 0;
    uint16_t maxLength = 0;
    int32_t blockSizeIndex = 0;
};

struct MYIKEYSEGMENT
{
    uint8_t type = 0;
    uint8_t language = 0;
    uint8_t nullBit = 0;
    uint8_t bitStart = 0;
    uint8_t bitEnd = 0;
    uint16_t flag = 0;
    uint16_t length = 0;
    uint32_t start = 0;
    uint32_t nullPos = 0;
};

// How a column is stored in a row.
enum MyiColumnType : int16_t {
    MYI_FIELD_NORMAL = 0,
    MYI_FIELD_SKIP_ENDSPACE = 1,
    MYI_FIELD_SKIP_PRESPACE = 2,
    MYI_FIELD_SKIP_ZERO = 3,
    MYI_FIELD_BLOB = 4,
    // Only in the header of a table compressed by myisampack: one value throughout, one of
    // a few distinct values, all zeros.
    MYI_FIELD_CONSTANT = 5,
    MYI_FIELD_DISTINCT_VALUES = 6,
    MYI_FIELD_ZERO = 7,
    MYI_FIELD_VARCHAR = 8,
    MYI_FIELD_CHECK = 9,
};

struct MYICOLUMNINFO
{
    int16_t type = 0;     // MyiColumnType
    uint16_t length = 0;  // the column's width in the row
    uint32_t start = 0;   // not in the file: the sum of the widths of the entries before it
    uint8_t nullBit = 0;
    uint16_t nullPos = 0;
};

// The readers take the 4,096-byte header buffer and a read position, fill the record and
// return the position after the bytes they read. Bytes beyond the buffer read as zero, so
// no reader ever reads past it.
int ReadBaseInfo(const unsigned char *buffer, int position, MYIBASEINFO &info);
int ReadKeyDef(const unsigned char *buffer, int position, MYIKEYDEF &def);
int ReadKeySegment(const unsigned char *buffer, int position, MYIKEYSEGMENT &segment);
// start is left to the caller.
int ReadColumnInfo(const unsigned char *buffer, int position, MYICOLUMNINFO &column);

// Fills buffer (kMyiHeaderSize bytes) with zeros and then with the first bytes of the file.
// Returns the file's length (0 when it cannot be opened).
int64_t ReadMyiHeaderBytes(const QString &myiPath, unsigned char *buffer);
// The base position the state gives, or 176 when it lies beyond the file or the block
// would not fit.
int MyiBasePosition(const CMyiState &state, int64_t fileLength);

// The result of the header pass.
struct CMyiHeaderInfo
{
    CMyiState state;
    bool bUsable = false;
    uint32_t nRecordCount = 0;
    // The record count can be trusted: the header is usable, or sound but for deleted
    // records, which make its layout untrusted for reading rows but leave its count of live
    // rows as the table's.
    bool bCountKnown = false;
    MYIBASEINFO base;
    // The entry count the file itself gives (base.fields is set from the definition).
    uint32_t nStoredFields = 0;
    // fields entries when usable: entry 0 is the null-flag bytes, then one per column.
    std::vector<MYICOLUMNINFO> entries;
};

// The header pass shared by the retrieval driver and the table-data saver.
//   columnCount  the number of columns of the loaded definition;
//   setColumns   the SET count of the definition pass; entries 1..n are
//                stored as normal and the count is used up doing so;
//   pollFlag     the retrieval passes &g_bRetrieving: the key and entry loops end as soon
//                as it is cleared (the header then counts as unusable); the saver passes null.
// A usable header whose key and column records do not all fit into the 4,096 bytes, or
// whose base information lies past the end of the file, is reported unusable: its layout
// cannot be trusted, and the rows are then read by definition.
CMyiHeaderInfo ReadMyiHeader(const QString &myiPath, int columnCount, int &setColumns,
                             const std::atomic<int> *pollFlag = nullptr);
// The same pass over bytes already read (tests and fuzzing).
CMyiHeaderInfo ParseMyiHeader(const unsigned char *buffer, int64_t fileLength, int columnCount, int &setColumns,
                              const std::atomic<int> *pollFlag = nullptr);
