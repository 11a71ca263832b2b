#include "tablefiles/datafile/myi_auto_increment.h"

#include "tablefiles/datafile/myi_header.h"

#include <vector>

namespace {

// The state part follows the 24-byte file header: open count (2), changed and sort key
// (1 each), then eight 8-byte numbers (records, deleted, split, deleted link, index and
// data file lengths, empty space of each), and then the counter, all big-endian.
constexpr int kCounterOffset = 92;

} // namespace

int64_t ReadMyiAutoIncrement(const QString &myiPath)
{
    std::vector<unsigned char> buffer(kMyiHeaderSize);
    const int64_t length = ReadMyiHeaderBytes(myiPath, buffer.data());
    if (length < kCounterOffset + 8 || buffer[0] != 0xFE || buffer[1] != 0xFE)
        return -1;
    uint64_t value = 0;
    for (int i = 0; i < 8; ++i)
        value = (value << 8) | buffer[size_t(kCounterOffset + i)];
    return value > uint64_t(INT64_MAX) ? -1 : int64_t(value);
}
