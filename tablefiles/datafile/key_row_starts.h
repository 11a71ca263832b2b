#pragma once
// The row starts a table's .MYI keys point at. Every entry of a key's B-tree pages (nodes
// as well as leaves) ends with the data-file pointer of its row: a byte position for packed
// rows, a record number for fixed rows. After damage in the .MYD they say where rows begin that the bytes around them
// no longer show: the search after damage keeps a doubtful block from swallowing them, and
// a row there whose first byte is damaged is tried under each row type.
//
// The index is read defensively: its pages may be damaged as much as the data file. Every
// page must lie in the file, inside the key area and at a page boundary; each page is read
// once (a tree whose links loop ends there); the depth and the number of pages are bounded;
// an entry that does not fit its page ends that page. A pointer only ever names a candidate:
// the walk still takes a row there only when it reads whole.
#include <QString>
#include <atomic>
#include <cstdint>
#include <vector>

class CKeyRowStarts
{
public:
    // The sorted, distinct row starts (data-file positions).
    const std::vector<int64_t> &Starts() const { return m_starts; }
    bool Empty() const { return m_starts.empty(); }
    // The known starts in (from, to), in file order.
    std::vector<int64_t> Between(int64_t from, int64_t to) const;
    bool Contains(int64_t position) const;
    // The first known start after position; -1 when there is none.
    int64_t After(int64_t position) const;
    void Assign(std::vector<int64_t> starts);

private:
    std::vector<int64_t> m_starts;
};

// How the pointers of a table's keys turn into data-file positions.
struct CKeyPointerForm
{
    // Fixed rows: a pointer is a record number, its row at number * rowStride.
    bool recordNumbers = false;
    int64_t rowStride = 0;
    // Row starts lie at multiples of this (packed blocks: 4).
    int64_t alignment = 1;
    int64_t dataFileSize = 0;
};

// The starts of the first key of the .MYI at myiPath whose entries can be told apart
// without decoding packed key values (keys of fixed-length parts, nullable or not; B-tree
// keys only). Empty when the file is missing, is not a MyISAM index, has no such key, or
// the poll flag is cleared (null polls nothing).
CKeyRowStarts ReadKeyRowStarts(const QString &myiPath, const CKeyPointerForm &form,
                               const std::atomic<int> *pollFlag = nullptr);
// The same over the bytes of an index file already read (tests and fuzzing).
CKeyRowStarts ParseKeyRowStarts(const unsigned char *bytes, int64_t length, const CKeyPointerForm &form,
                                const std::atomic<int> *pollFlag = nullptr);
