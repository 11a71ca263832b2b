#pragma once
// Rows that break a table's unique keys. Damage that copies a page of the data file within
// the file leaves exact copies of rows, and a flipped byte can give two rows one key value;
// either way the server refuses the table's key after the rows are loaded. A row equal in
// every column to an earlier row of its unique key's value is such a copy: it is saved
// once. Rows that share a unique key's value but differ elsewhere are all kept, as nothing
// tells which one is intact. Both are reported with the rows' data-file positions. A table
// without a unique key keeps every row.
//
// Rows are told apart by their digests (row_digest.h), never by copies of their values, and
// the key values remembered are bounded (kMaxUniqueEntries), so a big table costs a bounded
// amount of memory. The filter runs on the walk's own thread, in file order, so the preview
// and the saves, threaded or not, keep the same rows.
#include "platform/large_block_allocator.h"
#include "tablefiles/decode/row_digest.h"

#include <QString>
#include <cstdint>
#include <unordered_map>
#include <vector>

// Key values remembered, over all keys; rows past it are still checked against the values
// remembered, but add none (16 bytes each with the row's position, and an 8-byte slot in a
// table at most half full).
inline constexpr int64_t kMaxUniqueEntries = int64_t(1) << 21;
// Positions and clashing values the report keeps (the counts go on).
inline constexpr size_t kMaxReportedPositions = 50;
inline constexpr size_t kMaxReportedClashes = 50;

struct CKeyClash
{
    QByteArray key;
    std::string value; // the value's text
    int64_t rows = 0;
    std::vector<int64_t> positions; // the first ones
};

// What the filter found.
struct CUniqueRowReport
{
    int64_t copies = 0;
    std::vector<int64_t> copyPositions; // the first ones
    int64_t clashValues = 0;            // key values held by more than one row
    std::vector<CKeyClash> clashes;     // the first ones
    bool Any() const { return copies > 0 || clashValues > 0; }
};

// Adds a further walk's report (another partition of the table) to into.
void AddUniqueRowReport(CUniqueRowReport &into, const CUniqueRowReport &more);

class CUniqueRowFilter
{
public:
    explicit CUniqueRowFilter(CUniqueKeyParts parts);
    const CUniqueKeyParts &Parts() const { return m_parts; }
    // Room for the key values of this many rows, so the table is not grown row by row (a
    // hint: the index's record count).
    void Reserve(int64_t rows);
    // Starts loading the memory Admit will read for digest, which comes a few rows later.
    void Prefetch(const CRowDigest &digest) const;
    // False when the row at position (-1: not known) is a copy of an earlier row, to be
    // left out.
    bool Admit(const CRowDigest &digest, int64_t position);
    const CUniqueRowReport &Report() const { return m_report; }

private:
    // A key value remembered, in the order they came: the key's low half (its slot holds
    // the high half), its first row's digest (32 bits of it: it is compared only with rows
    // of the same 64-bit key value) and that row's data-file position.
    struct Entry
    {
        uint32_t keyLow;
        uint32_t row;
        int64_t position;
    };
    // The look-up table over the entries: the key's high half, and its entry + 1 (0: a free
    // slot). Small, so that the look-ups, which land anywhere in it, miss the caches less.
    struct Slot
    {
        uint32_t tag = 0;
        uint32_t entry = 0;
    };
    // The slot of key, or the free slot where it would go (the table is never full).
    Slot *SlotFor(uint64_t key);
    void Resize(size_t count);
    // Puts key into the free slot found for it (none past kMaxUniqueEntries).
    void Put(Slot *slot, uint64_t key, uint64_t row, int64_t position);
    std::vector<Entry> m_entries;
    void NoteClash(int key, uint64_t value, const CRowDigest &digest, int64_t first, int64_t position);

    CUniqueKeyParts m_parts;
    // On huge pages where the system has them: a look-up lands anywhere in the table, and
    // with small pages nearly every one would also miss the address cache.
    std::vector<Slot, CLargeBlockAllocator<Slot>> m_slots;
    // Rows kept beside an earlier row of their key value, by (value, row): a later copy of
    // one of them is a copy too.
    std::unordered_map<uint64_t, int64_t> m_clashRows;
    // The report's clashes by key value.
    std::unordered_map<uint64_t, size_t> m_clashIndex;
    CUniqueRowReport m_report;
};
