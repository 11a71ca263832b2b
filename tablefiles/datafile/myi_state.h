#pragma once
// The start of a .MYI file as MyISAM lays it out: the 24-byte file header, then the state
// information. Every reader of these bytes (the usable test, the row format, the record
// count, the AUTO_INCREMENT counter, the key pages' reader) takes them from ReadMyiState.
//
// The file header: the identification FE FE 07 01 (0-3), the create options (4), the
// lengths of the header, the state and the base information (6, 8, 10), the base position
// (12), key and unique part counts (14, 16), then one byte each: the number of keys (18)
// and of unique definitions (19). The state, from 24: open count (2), changed and sort key (1 each), then 8-byte
// numbers: records (28), deleted records, split blocks, the first deleted record (52; all
// ones when there is none), the index and data file lengths (60, 68), the empty space of
// each, the AUTO_INCREMENT counter (92), the checksum; four 4-byte numbers; then the root
// page of each key (8 bytes each). All numbers are big-endian.
#include <cstdint>

// The bytes of the file the header readers take (zeros past its end).
inline constexpr int kMyiHeaderSize = 4096;
// The state information of a server of MyISAM's own layout is 176 bytes, the file header
// included; a longer one puts the key roots further on by what it adds.
inline constexpr int kMyiStateSize = 176;

struct CMyiState
{
    bool bMyisamMark = false;  // bytes 0-1 are FE FE
    bool bIdentified = false;  // bytes 0-3 are FE FE 07 01
    unsigned options = 0;      // the table's create options, at 4
    int stateLength = 0;       // at 8
    int basePosition = 0;      // at 12, as stored
    int keys = 0;              // byte 18
    int uniques = 0;           // byte 19
    uint32_t recordCount = 0;  // the low 32 bits of the record count (bytes 32-35)
    bool bDeletedRecords = false; // the chain of deleted records at 52 is not empty
    int64_t dataFileLength = 0;   // at 68
    uint64_t autoIncrement = 0;   // at 92
    int keyRootsAt = 0;           // where key 0's root page is kept

    // The identification, and at most 15 keys with no unique definition: the two counts
    // read together as keys + 256 x uniques, at most 15.
    bool SoundIdentity() const { return bIdentified && keys + 256 * uniques <= 15; }
    // A header whose layout can be read rows by: sound, and no deleted records.
    bool Usable() const { return SoundIdentity() && !bDeletedRecords; }
};

// Reads the state of buffer, the first 4,096 bytes of the file (zeros past its end).
CMyiState ReadMyiState(const unsigned char *buffer);

// The root page of key k, or -1 when the buffer does not hold it.
int64_t MyiKeyRoot(const unsigned char *buffer, const CMyiState &state, int k);
