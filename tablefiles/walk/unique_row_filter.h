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
#include "tablefiles/decode/row_digest.h"

#include <QString>
#include <cstdint>
#include <unordered_map>
#include <vector>

// Key values remembered, over all keys; rows past it are still checked against the values
// remembered, but add none (a 24-byte slot each, in a table at most half full).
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
    // False when the row at position (-1: not known) is a copy of an earlier row, to be
    // left out.
    bool Admit(const CRowDigest &digest, int64_t position);
    const CUniqueRowReport &Report() const { return m_report; }

private:
    struct Slot
    {
        uint64_t key = 0; // 0: empty
        uint64_t row = 0;
        int64_t position = -1;
    };
    Slot *Find(uint64_t key);
    void Insert(uint64_t key, uint64_t row, int64_t position);
    void NoteClash(int key, uint64_t value, const CRowDigest &digest, int64_t first, int64_t position);

    CUniqueKeyParts m_parts;
    std::vector<Slot> m_slots;
    int64_t m_nEntries = 0;
    // Rows kept beside an earlier row of their key value, by (value, row): a later copy of
    // one of them is a copy too.
    std::unordered_map<uint64_t, int64_t> m_clashRows;
    // The report's clashes by key value.
    std::unordered_map<uint64_t, size_t> m_clashIndex;
    CUniqueRowReport m_report;
};
