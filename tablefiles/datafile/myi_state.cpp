/*
 * Reads the big-endian fields of a MyISAM index header from a 4,096-byte buffer into CMyiState.
 * MyiKeyRoot relies on the keyRootsAt that ReadMyiState derives from the same buffer.
 */
#include "tablefiles/datafile/myi_state.h"

#include "platform/byte_order.h"

namespace {

// Where the state of MyISAM's own layout keeps key 0's root page.
constexpr int kKeyRootsOffset = 124;

} // namespace

CMyiState ReadMyiState(const unsigned char *b)
{
    auto be = [b](int at, int width) { return byte_order::ReadBe(b, kMyiHeaderSize, at, width); };
    CMyiState s;
    s.bMyisamMark = b[0] == 0xFE && b[1] == 0xFE;
    s.bIdentified = s.bMyisamMark && b[2] == 0x07 && b[3] == 0x01;
    s.options = static_cast<unsigned>(be(4, 2));
    s.stateLength = static_cast<int>(be(8, 2));
    s.basePosition = static_cast<int>(be(12, 2));
    s.keys = b[18];
    s.uniques = b[19];
    s.recordCount = static_cast<uint32_t>(be(32, 4));
    s.bDeletedRecords = be(52, 8) != ~uint64_t(0);
    s.dataFileLength = static_cast<int64_t>(be(68, 8));
    s.autoIncrement = be(92, 8);
    // A longer state moves the roots by its extra length: a stateLength of 184 gives 124 + 8 =
    // 132.
    s.keyRootsAt = kKeyRootsOffset + (s.stateLength - kMyiStateSize);
    return s;
}

int64_t MyiKeyRoot(const unsigned char *b, const CMyiState &state, int k)
{
    const int64_t at = state.keyRootsAt + int64_t(8) * k;
    // A negative k, or a stateLength that pushes the roots out of the buffer, gives -1 rather than
    // a read outside it.
    if (at < 0 || at + 8 > kMyiHeaderSize)
        return -1;
    return static_cast<int64_t>(byte_order::Be64(b, kMyiHeaderSize, at));
}
