/*
 * Collects the data-file row starts that a .MYI index's B-tree entries point at. ParseKeyRowStarts
 * and ReadKeyRowStarts wrap their source, a byte buffer or an opened file, in a PageReader and
 * hand it to ReadStarts. ReadStarts checks the header's state and base information, then reads the
 * key definitions in order. The first key that ShapeOf accepts and whose tree yields at least one
 * start is walked by a single CKeyTreeReader, whose visited-page flags carry over from key to key.
 * The starts found go to CKeyRowStarts::Assign, which sorts and dedupes them for the binary
 * searches of Between, Contains and After.
 */
#include "tablefiles/datafile/key_row_starts.h"

#include "platform/byte_order.h"
#include "tablefiles/datafile/myi_header.h"
#include "tablefiles/datafile/raw_file.h"

#include <algorithm>
#include <cstring>
#include <functional>

std::vector<int64_t> CKeyRowStarts::Between(int64_t from, int64_t to) const
{
    std::vector<int64_t> out;
    // upper_bound skips every start at or below from, so both ends are exclusive: with starts {8,
    // 16, 24}, Between(8, 24) gives {16}.
    for (auto it = std::upper_bound(m_starts.begin(), m_starts.end(), from); it != m_starts.end() && *it < to; ++it)
        out.push_back(*it);
    return out;
}

bool CKeyRowStarts::Contains(int64_t position) const
{
    // The binary search relies on m_starts being sorted, which Assign keeps.
    return std::binary_search(m_starts.begin(), m_starts.end(), position);
}

int64_t CKeyRowStarts::After(int64_t position) const
{
    // Strictly after: with starts {8, 16}, After(8) is 16 and After(16) is -1.
    const auto it = std::upper_bound(m_starts.begin(), m_starts.end(), position);
    return it == m_starts.end() ? -1 : *it;
}

void CKeyRowStarts::Assign(std::vector<int64_t> starts)
{
    // Sorting and then erasing adjacent equal values leaves each position once, in the order the
    // searches above need.
    std::sort(starts.begin(), starts.end());
    starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
    m_starts = std::move(starts);
}

namespace {

// Key pages lie at multiples of this, and a child pointer counts in it.
constexpr int64_t kKeyPageUnit = 1024;
// Far deeper than any tree of a key whose pages hold two entries or more.
constexpr int kMaxKeyDepth = 40;
// The starts are held in memory: past this many (256 MB of them) the rest of the tree is
// left unread, and the walk knows fewer places, never wrong ones.
constexpr size_t kMaxStarts = size_t(1) << 25;

// Key flags and key-segment flags, as the index stores them.
constexpr uint16_t kKeyPacked = 2, kKeySpacePacked = 4, kKeyVarLength = 8, kKeyBinaryPacked = 32,
                   kKeyFullText = 128, kKeySpatial = 1024;
constexpr uint16_t kSegSpacePack = 1, kSegPacked = 2, kSegVarLength = 8, kSegNullPart = 16, kSegBlob = 32;
constexpr uint8_t kAlgorithmBtree = 1;

using PageReader = std::function<bool(int64_t position, int64_t count, unsigned char *out)>;

// The parts of a key whose entries are told apart without decoding values: each part of a
// fixed length, behind a null byte when nullable (0 there: the part is NULL and holds
// nothing more).
struct KeyShape
{
    std::vector<std::pair<bool, int>> parts; // nullable, length
    int length = 0;                          // the whole entry, data pointer included
    // The page size in bytes; Walk reads each page whole in this many bytes.
    int blockLength = 0;
};

// Accepts only a B-tree key, or one of algorithm 0, with no packing, full-text or spatial flag,
// pages a positive multiple of 1,024 bytes, and segments of fixed nonzero length; anything else
// returns false and the key is skipped. The entry length is the pointer plus each part plus one
// null byte per nullable part: a 4-byte pointer with parts of 4 and of 10 (nullable) gives 4 + 4 +
// 10 + 1 = 19.
bool ShapeOf(const MYIKEYDEF &def, const std::vector<MYIKEYSEGMENT> &segments, int pointerBytes, KeyShape &shape)
{
    if (def.keyAlg != kAlgorithmBtree && def.keyAlg != 0)
        return false;
    if (def.flag & (kKeyPacked | kKeySpacePacked | kKeyBinaryPacked | kKeyFullText | kKeySpatial))
        return false;
    if (def.blockLength < kKeyPageUnit || def.blockLength % kKeyPageUnit != 0 || segments.empty())
        return false;
    int length = pointerBytes;
    bool nullable = false;
    shape.parts.clear();
    for (const MYIKEYSEGMENT &s : segments) {
        if (s.flag & (kSegSpacePack | kSegPacked | kSegVarLength | kSegBlob))
            return false;
        const bool nullPart = (s.flag & kSegNullPart) != 0;
        // A segment's null flag and null bit must agree; a definition where they do not is not
        // followed.
        if (nullPart != (s.nullBit != 0) || s.length == 0)
            return false;
        nullable = nullable || nullPart;
        shape.parts.emplace_back(nullPart, s.length);
        length += s.length + (nullPart ? 1 : 0);
    }
    // A key of fixed parts is of variable length only by its nullable ones; its recorded
    // length must be the parts' (a damaged definition is not followed).
    if (((def.flag & kKeyVarLength) != 0) != nullable || length != def.keyLength)
        return false;
    shape.length = length;
    shape.blockLength = def.blockLength;
    return true;
}

// Walks key pages depth-first from an explicit stack. m_visited holds one flag per 1,024-byte unit
// of the index file, so a page reached twice, through a loop or from another key, is read only
// once.
class CKeyTreeReader
{
public:
    CKeyTreeReader(const PageReader &read, int64_t fileLength, int64_t keyStart, int pointerBytes, int childBytes,
                   const CKeyPointerForm &form, const std::atomic<int> *pollFlag)
        : m_read(read), m_llFileLength(fileLength), m_llKeyStart(keyStart), m_nPointerBytes(pointerBytes),
          m_nChildBytes(childBytes), m_form(form), m_pPollFlag(pollFlag),
          m_visited(static_cast<size_t>(fileLength / kKeyPageUnit + 1), false)
    {
    }

    void Walk(const KeyShape &shape, int64_t root, std::vector<int64_t> &starts)
    {
        std::vector<std::pair<int64_t, int>> pending{{root, 0}}; // page, depth
        std::vector<unsigned char> page(static_cast<size_t>(shape.blockLength));
        while (!pending.empty()) {
            // A cleared poll flag ends the walk with the starts found so far, and so does reaching
            // kMaxStarts.
            if ((m_pPollFlag && m_pPollFlag->load() == 0) || starts.size() >= kMaxStarts)
                return;
            // (Plain variables: the lambda below captures the depth, which older compilers
            // do not allow of a structured binding.)
            const int64_t position = pending.back().first;
            const int depth = pending.back().second;
            pending.pop_back();
            if (!PageFits(position, shape.blockLength) || depth > kMaxKeyDepth)
                continue;
            // The page is marked before it is read, so a page whose read fails is not tried again
            // through another link.
            m_visited[static_cast<size_t>(position / kKeyPageUnit)] = true;
            if (!m_read(position, shape.blockLength, page.data()))
                continue;
            const int64_t size = shape.blockLength;
            // The top bit of the first byte marks an internal node. The other 15 bits of the first
            // two bytes give the used length, header included: bytes 0x80 0x40 give a node with
            // used 64.
            const bool node = (page[0] & 0x80) != 0;
            const int64_t used = ((page[0] & 0x7F) << 8) | page[1];
            const int child = node ? m_nChildBytes : 0;
            // A used length below 2 cannot hold the two header bytes, and one above the page size
            // cannot be read, so the page is skipped.
            if (used < 2 || used > size)
                continue;
            int64_t at = 2;
            // Reads a big-endian child pointer of child bytes, counted in 1,024-byte units: unit 3
            // names the page at 3,072. A unit at or past the file's last is dropped here; PageFits
            // checks the rest when the page is popped.
            auto takeChild = [&] {
                const uint64_t unit = byte_order::ReadBe(page.data(), used, at, child);
                at += child;
                if (unit < static_cast<uint64_t>(m_llFileLength / kKeyPageUnit))
                    pending.emplace_back(static_cast<int64_t>(unit) * kKeyPageUnit, depth + 1);
            };
            // In a node a child pointer comes before the first entry and after each entry, so
            // entries alternate with children.
            if (node) {
                if (at + child > used)
                    continue;
                takeChild();
            }
            while (at < used) {
                const int64_t entryEnd = EntryEnd(shape, page.data(), used, at);
                if (entryEnd < 0 || entryEnd + child > used)
                    break; // the rest of the page cannot be told apart
                // The data pointer is the last pointerBytes bytes of the entry.
                Take(byte_order::ReadBe(page.data(), used, entryEnd - m_nPointerBytes, m_nPointerBytes), starts);
                at = entryEnd;
                if (node)
                    takeChild();
            }
        }
    }

private:
    // The page must start inside the key area on a 1,024-byte boundary, end within the file, and
    // not have been visited already.
    bool PageFits(int64_t position, int64_t blockLength) const
    {
        return position >= m_llKeyStart && position % kKeyPageUnit == 0 && position <= m_llFileLength - blockLength &&
               !m_visited[static_cast<size_t>(position / kKeyPageUnit)];
    }

    // Where the entry at `at` ends (past its data pointer); -1 when it does not fit.
    int64_t EntryEnd(const KeyShape &shape, const unsigned char *page, int64_t used, int64_t at) const
    {
        for (const auto &[nullable, length] : shape.parts) {
            if (nullable) {
                if (at >= used)
                    return -1;
                // A zero null byte means the part is NULL and stores no value bytes, so its length
                // is not added.
                if (page[at++] == 0)
                    continue;
            }
            at += length;
        }
        at += m_nPointerBytes;
        return at <= used ? at : -1;
    }

    void Take(uint64_t pointer, std::vector<int64_t> &starts) const
    {
        // A pointer with every bit of its width set names no row; with 4 pointer bytes that is
        // 0xFFFFFFFF.
        const uint64_t none = m_nPointerBytes >= 8 ? ~uint64_t(0) : (uint64_t(1) << (8 * m_nPointerBytes)) - 1;
        if (pointer == none)
            return;
        const uint64_t size = static_cast<uint64_t>(m_form.dataFileSize);
        uint64_t position = pointer;
        if (m_form.recordNumbers) {
            // The record number is checked before it is multiplied, so the product cannot
            // overflow. With size 1,000 and stride 100, numbers 0 to 10 pass here, and 10 then
            // fails as position 1,000 reaches size.
            if (m_form.rowStride <= 0 || pointer >= size / static_cast<uint64_t>(m_form.rowStride) + 1)
                return;
            position = pointer * static_cast<uint64_t>(m_form.rowStride);
        }
        // A position past the data file, or one off the alignment, is not taken as a row start.
        if (position >= size || (m_form.alignment > 1 && position % static_cast<uint64_t>(m_form.alignment) != 0))
            return;
        starts.push_back(static_cast<int64_t>(position));
    }

    // Held by reference, so the PageReader must outlive the tree reader, as ReadStarts' parameter
    // does.
    const PageReader &m_read;
    int64_t m_llFileLength;
    int64_t m_llKeyStart;
    int m_nPointerBytes;
    int m_nChildBytes;
    CKeyPointerForm m_form;
    const std::atomic<int> *m_pPollFlag;
    std::vector<bool> m_visited;
};

CKeyRowStarts ReadStarts(const PageReader &read, int64_t length, const CKeyPointerForm &form,
                         const std::atomic<int> *pollFlag)
{
    CKeyRowStarts result;
    unsigned char header[kMyiHeaderSize] = {};
    // The header buffer starts zeroed, so a file shorter than kMyiHeaderSize leaves zeros after
    // its end; at least the state must be present.
    if (length < kMyiStateSize || !read(0, std::min<int64_t>(length, kMyiHeaderSize), header))
        return result;
    const CMyiState state = ReadMyiState(header);
    const int keys = state.keys;
    const int basePosition = state.basePosition;
    // The key roots take 8 bytes each from keyRootsAt and must end before the base information,
    // whose 100 bytes must lie within both the file and the header.
    if (!state.SoundIdentity() || keys == 0 || state.stateLength < kMyiStateSize ||
        state.keyRootsAt + 8 * keys > basePosition || basePosition + 100 > std::min<int64_t>(length, kMyiHeaderSize))
        return result;
    MYIBASEINFO base;
    int position = ReadBaseInfo(header, basePosition, base);
    const int pointerBytes = base.recRefLength;
    const int childBytes = base.keyRefLength;
    // Only data pointers of 2 to 8 bytes and child pointers of 1 to 7 are read.
    if (pointerBytes < 2 || pointerBytes > 8 || childBytes < 1 || childBytes > 7 || base.keyStart < 0)
        return result;
    CKeyTreeReader tree(read, length, base.keyStart, pointerBytes, childBytes, form, pollFlag);
    for (int k = 0; k < keys; ++k) {
        MYIKEYDEF def;
        position = ReadKeyDef(header, position, def);
        std::vector<MYIKEYSEGMENT> segments(def.keySegs);
        for (MYIKEYSEGMENT &s : segments)
            position = ReadKeySegment(header, position, s);
        // Definitions that run past the 4,096 bytes were read from zeros, so the remaining keys
        // are not tried.
        if (position > kMyiHeaderSize)
            break;
        KeyShape shape;
        if (!ShapeOf(def, segments, pointerBytes, shape))
            continue;
        std::vector<int64_t> starts;
        tree.Walk(shape, MyiKeyRoot(header, state, k), starts);
        // Only the first key that yields starts is used; a key that yields none lets the next one
        // be tried.
        if (!starts.empty()) {
            result.Assign(std::move(starts));
            break;
        }
    }
    return result;
}

} // namespace

CKeyRowStarts ParseKeyRowStarts(const unsigned char *bytes, int64_t length, const CKeyPointerForm &form,
                                const std::atomic<int> *pollFlag)
{
    const PageReader read = [&](int64_t position, int64_t count, unsigned char *out) {
        // Rejects any range not wholly inside the buffer; the checks are ordered so that position
        // + count is never computed and cannot overflow.
        if (position < 0 || count < 0 || position > length || count > length - position)
            return false;
        std::memcpy(out, bytes + position, static_cast<size_t>(count));
        return true;
    };
    // A null buffer is treated as empty, so ReadStarts returns at its length check.
    return ReadStarts(read, bytes ? length : 0, form, pollFlag);
}

CKeyRowStarts ReadKeyRowStarts(const QString &myiPath, const CKeyPointerForm &form, const std::atomic<int> *pollFlag)
{
    CRawFile file;
    if (!file.Open(myiPath))
        return CKeyRowStarts();
    const PageReader read = [&](int64_t position, int64_t count, unsigned char *out) {
        // A read counts only when every byte asked for arrives.
        return file.ReadAt(position, out, count) == count;
    };
    return ReadStarts(read, file.Length(), form, pollFlag);
}
