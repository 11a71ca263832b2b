#include "tablefiles/datafile/row_block.h"

#include "platform/byte_order.h"
#include "platform/file_names.h"
#include "tablefiles/run_state.h"

#include <algorithm>
#include <cstring>

// How the walk treats the hard cases.
//
// Progress. Every step of the walk moves the row start forward or ends the walk: a block
// row moves by its header, a fixed row by its width, a row read by definition by the bytes
// it read; a row that claims no length ends the walk (nothing after it can be told apart
// into rows); a block the scans found that holds no row moves it by one byte. The scans
// only move forward.
//
// Rows past the window. The window is refilled at the row start whenever the start has
// passed offset 61,440, lies outside the valid bytes, or is within 64 bytes of the end of
// valid bytes that do not reach the end of the file, so a block header is never cut. A
// fixed row is brought into the window whole before it is decoded (rows are at most 64 KB
// wide). A dynamic row that does not lie wholly in the window is read from the file into a
// buffer of its own, so long values are never cut and nothing past the data is read.
//
// Damage. At a start computed from a sound header, a deleted block (first byte 0) and the
// blocks of a split record (5 to 13) are stepped over by their own headers; a split record
// is joined from its parts when the caller follows them. A row block is read, and its row
// must fill its bytes exactly as a record of the table does; anything else (a byte no block
// opens with, a row that does not read) is damage. Nothing of a damaged header is trusted:
// the search (FindNextRecordBlock) tries every place after its start where a block can
// lie, as a repair does, and takes a row block only when its header fits the file and its
// row reads whole, a split record only when its whole chain of parts holds, and a deleted
// block only when its links lie in the file. The bytes passed over are a skipped stretch,
// which the walk reports. A found row that does not read sends the search on from the next
// place after it, so no length a damaged byte claims can carry the walk over good rows.
//
// The plausibility scan (FindNextRowBlock, which the walk no longer uses: its tests let a
// damaged header through and passed over good blocks) near the end of the valid bytes. A candidate is judged only on
// bytes that are data. When a test needs a byte past the end of the file, the candidate
// cannot be a whole block and is passed; when it needs a byte past the valid bytes of a
// window that does not reach the end of the file, the scan stops there and the walk
// refills the window at that candidate and scans on, so the row start never moves back.
// When the file ends without a plausible block, the walk ends. (FindNextRowBlock keeps the
// plain answer, 1 for "nothing plausible in this window", for callers that want it.)

// ---------------------------------------------------------------------------------------
// Window

void CDataWindow::Allocate(CRawFile *file, int64_t fileSize)
{
    m_pFile = file;
    m_llFileSize = std::max<int64_t>(0, fileSize);
    m_buffer.assign(static_cast<size_t>(std::min<int64_t>(m_llFileSize, kWindowCapacity)), 0);
    m_llStart = 0;
    m_llValid = 0;
    Refill(0);
}

void CDataWindow::Free()
{
    std::vector<unsigned char>().swap(m_buffer);
    m_llValid = 0;
}

void CDataWindow::Refill(int64_t position)
{
    m_llStart = position;
    m_llValid = 0;
    if (m_pFile == nullptr || m_buffer.empty())
        return;
    // A failed seek must not leave bytes of some other position looking like data here.
    if (!m_pFile->Seek(position))
        return;
    const int64_t n = m_pFile->Read(m_buffer.data(), size());
    m_llValid = std::max<int64_t>(0, n);
    // What lies past the bytes read is not data; clear it so nothing stale can leak.
    if (m_llValid < size())
        std::memset(m_buffer.data() + m_llValid, 0, static_cast<size_t>(size() - m_llValid));
}

bool CDataWindow::CopyBytes(int64_t position, int64_t count, std::string &out) const
{
    out.clear();
    if (count < 0 || position < 0 || position > m_llFileSize || count > m_llFileSize - position)
        return false;
    if (count == 0)
        return true;
    if (position >= m_llStart && position - m_llStart + count <= m_llValid) {
        out.assign(reinterpret_cast<const char *>(m_buffer.data() + (position - m_llStart)), static_cast<size_t>(count));
        return true;
    }
    if (m_pFile == nullptr)
        return false;
    out.resize(static_cast<size_t>(count));
    const int64_t n = m_pFile->ReadAt(position, out.data(), count);
    if (n != count) {
        out.clear();
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------
// Block headers and the plausibility scan

CBlockHeader ReadBlockHeader(const CDataWindow &window, int64_t o, bool staticMode)
{
    CBlockHeader h;
    const unsigned char *bytes = window.data();
    const int64_t valid = window.valid();
    h.nType = static_cast<int>(byte_order::Byte(bytes, valid, o));
    h.nBlockLength = byte_order::Be16(bytes, valid, o + 1);
    switch (h.nType) {
    case 1:
        h.nHeaderLength = staticMode ? 0 : 3;
        h.bKnownType = true;
        break;
    case 2:
        h.nHeaderLength = 4;
        h.nBlockLength = static_cast<int>(byte_order::Be24(bytes, valid, o + 1));
        h.bKnownType = true;
        break;
    case 3:
        h.nHeaderLength = 4;
        h.nTailLength = static_cast<int>(byte_order::Byte(bytes, valid, o + 3));
        h.bKnownType = true;
        break;
    case 4:
        h.nHeaderLength = 5;
        h.nBlockLength = static_cast<int>(byte_order::Be24(bytes, valid, o + 1));
        h.nTailLength = static_cast<int>(byte_order::Byte(bytes, valid, o + 4));
        h.bKnownType = true;
        break;
    default:
        break;
    }
    return h;
}

static inline bool InRowDataRange(int b)
{
    return b >= 0x80 && b <= 0xFE;
}

// Candidates are judged only on bytes that are data: a test that needs a byte past the
// end of the file judges the candidate implausible (it cannot be a whole block); a test
// that needs a byte past the window's valid bytes while the file goes on stops the scan
// so the caller can refill at the candidate and judge it on real bytes.
CBlockScanResult FindPlausibleBlock(const unsigned char *window, int64_t validBytes, int64_t w, int64_t dataFileSize,
                                    int64_t windowStart)
{
    CBlockScanResult r;
    const bool windowReachesEnd = windowStart + validBytes >= dataFileSize;
    for (;;) {
        if (w < 0)
            w = 0;
        if (windowStart + w >= dataFileSize - 1) {
            r.kind = CBlockScanResult::Found; // the walk ends there
            r.offset = w;
            return r;
        }
        if (w >= validBytes) {
            r.kind = windowReachesEnd ? CBlockScanResult::NotFound : CBlockScanResult::NeedRefill;
            r.offset = w;
            return r;
        }
        // need(k): byte w + k; -1 past the end of the file, -2 past the valid window bytes.
        auto need = [&](int k) -> int {
            const int64_t at = w + k;
            if (windowStart + at >= dataFileSize)
                return -1;
            if (at >= validBytes)
                return -2;
            return window[at];
        };
        const int t = window[w];
        int move = 1;
        bool plausible = false;
        bool refill = false;
        auto judge = [&](std::initializer_list<int> ks) {
            for (int k : ks) {
                const int v = need(k);
                if (v == -2)
                    refill = true;
                if (v < 0)
                    return false;
            }
            return true;
        };
        if ((t == 1 || t == 3) && need(1) == 0) {
            if (judge({2})) {
                plausible = need(2) != 0;
                move = 2;
            }
        } else if (t == 1) {
            if (judge({1, 4}))
                plausible = InRowDataRange(need(4));
        } else if (t == 3) {
            if (judge({1, 3, 5})) {
                if (InRowDataRange(need(5))) {
                    plausible = need(3) <= 10;
                    move = 2;
                }
            }
        } else if (t == 2 || t == 4) {
            const int k = t == 2 ? 5 : 6;
            if (judge({1, 2, k})) {
                if (InRowDataRange(need(k))) {
                    plausible = !(need(1) == 0 && need(2) == 0);
                    move = 2;
                }
            }
        }
        if (refill) {
            r.kind = CBlockScanResult::NeedRefill;
            r.offset = w;
            return r;
        }
        if (plausible) {
            r.kind = CBlockScanResult::Found;
            r.offset = w;
            return r;
        }
        w += move;
    }
}

int FindNextRowBlock(const unsigned char *window, int64_t validBytes, int64_t windowOffset, int64_t dataFileSize,
                     int64_t windowStart)
{
    const CBlockScanResult r = FindPlausibleBlock(window, validBytes, windowOffset, dataFileSize, windowStart);
    if (r.kind == CBlockScanResult::Found && r.offset <= 65535)
        return static_cast<int>(r.offset);
    return 1;
}

bool DeletedFixedRowHolds(const CRawFile &file, int64_t fileSize, int64_t position, int64_t stride, int pointerBytes)
{
    if (pointerBytes < 1 || pointerBytes > 8 || stride <= pointerBytes || position + 1 + pointerBytes > fileSize)
        return true; // nothing to judge it by
    unsigned char b[9] = {};
    if (file.ReadAt(position, b, 1 + pointerBytes) != 1 + pointerBytes)
        return true;
    const uint64_t link = byte_order::LoadBe(b + 1, pointerBytes);
    const uint64_t end = pointerBytes == 8 ? ~uint64_t(0) : (uint64_t(1) << (8 * pointerBytes)) - 1;
    if (link == end)
        return true;
    const uint64_t rows = static_cast<uint64_t>(fileSize / stride);
    if (link >= rows || static_cast<int64_t>(link) * stride == position)
        return false;
    unsigned char next = 1;
    return file.ReadAt(static_cast<int64_t>(link) * stride, &next, 1) == 1 && (next & 1) == 0;
}

// ---------------------------------------------------------------------------------------
// The walk

void CRowBlockWalker::DefinitionPass(const std::list<COLUMNINFO> &columns)
{
    m_nColumnCount = static_cast<int>(columns.size());
    m_bAllOneByteColumns = true;
    for (const COLUMNINFO &c : columns) {
        if (c.nType != MYSQL_TYPE_TINY && c.nType != MYSQL_TYPE_ENUM && c.nType != MYSQL_TYPE_SET &&
            c.nType != MYSQL_TYPE_YEAR)
            m_bAllOneByteColumns = false;
    }
    for (const COLUMNINFO &c : columns) {
        if (!Polled())
            break;
        if (IsDynamicType(c.nType)) {
            m_bDynamicTable = true;
            m_bStaticMode = false;
            break;
        }
        m_bStaticMode = true;
        if (c.nType == MYSQL_TYPE_SET)
            ++g_nSetColumns;
    }
}

bool CRowBlockWalker::OpenDataFile(const QString &path)
{
    QString found = FindFileNoCase(path);
    if (found.isEmpty())
        return false;
    if (!m_file.Open(found))
        return false;
    m_llFileSize = m_file.Length();
    if (m_llFileSize <= 0) {
        m_file.Close();
        return false;
    }
    return true;
}

void CRowBlockWalker::SyncWindow(bool force)
{
    m_llWindowOffset = m_llFilePosition - m_window.start();
    const bool outside = m_llWindowOffset < 0 || m_llWindowOffset >= m_window.valid();
    // A header or a short row must not be cut by the window while the file goes on.
    const bool nearEnd = !m_window.ReachesFileEnd() && m_llWindowOffset + 64 > m_window.valid();
    if (force || m_llWindowOffset > kRefillOffset || outside || nearEnd) {
        if (m_llFilePosition >= m_llFileSize)
            return; // nothing to read there; the end tests stop the walk
        m_window.Refill(m_llFilePosition);
        m_llWindowOffset = 0;
    }
}

int CRowBlockWalker::PeekByte(int64_t k)
{
    const int64_t pos = m_llFilePosition + k;
    if (pos < 0 || pos >= m_llFileSize)
        return -1;
    int64_t o = pos - m_window.start();
    if (o < 0 || o >= m_window.valid()) {
        SyncWindow(true);
        o = pos - m_window.start();
        if (o < 0 || o >= m_window.valid())
            return -1;
    }
    return m_window.ByteAt(o);
}

bool CRowBlockWalker::TrySkipBlock()
{
    const int t = PeekByte(0);
    if (t < 0)
        return false;
    // Header lengths and how the block's length is stored, by type, for the blocks a row
    // walk does not decode: 0 a deleted block (its length counts the header), 5 and 6 the
    // first part of a split row, 7 to 12 later parts of one, 13 a first part with a long
    // row length.
    int64_t headerLength = 0, blockLength = 0;
    auto be = [&](int from, int n) -> int64_t {
        unsigned char bytes[8];
        for (int i = 0; i < n; ++i) {
            const int b = PeekByte(from + i);
            if (b < 0)
                return -1;
            bytes[i] = static_cast<unsigned char>(b);
        }
        return static_cast<int64_t>(byte_order::LoadBe(bytes, n));
    };
    switch (t) {
    case 0: {
        const int64_t len = be(1, 3);
        if (len < 20 || (len & 3) != 0)
            return false;
        headerLength = 0;
        blockLength = len;
        break;
    }
    case 5: headerLength = 13; blockLength = be(3, 2); break;
    case 6: headerLength = 15; blockLength = be(4, 3); break;
    case 7: headerLength = 3; blockLength = be(1, 2); break;
    case 8: headerLength = 4; blockLength = be(1, 3); break;
    case 9: {
        headerLength = 4;
        const int64_t len = be(1, 2), tail = be(3, 1);
        blockLength = (len < 0 || tail < 0) ? -1 : len + tail;
        break;
    }
    case 10: {
        headerLength = 5;
        const int64_t len = be(1, 3), tail = be(4, 1);
        blockLength = (len < 0 || tail < 0) ? -1 : len + tail;
        break;
    }
    case 11: headerLength = 11; blockLength = be(1, 2); break;
    case 12: headerLength = 12; blockLength = be(1, 3); break;
    case 13: headerLength = 16; blockLength = be(5, 3); break;
    default: return false;
    }
    if (blockLength < 0)
        return false;
    const int64_t total = headerLength + blockLength;
    if (total <= 0 || total > m_llFileSize - m_llFilePosition)
        return false;
    // Nothing in the block confirms its length: a damaged one would carry the walk over the
    // rows behind it. It holds when a block starts where it ends.
    if (!BlockStartsAt(m_llFilePosition + total))
        return false;
    MoveBy(total);
    SyncWindow();
    return true;
}

namespace {

// Big-endian number of n bytes at position + from of the file; -1 when they are not there.
int64_t FileBigEndian(const CRawFile &file, int64_t fileSize, int64_t position, int from, int n)
{
    unsigned char b[8];
    if (n < 1 || n > 8 || position < 0 || position + from + n > fileSize)
        return -1;
    if (file.ReadAt(position + from, b, n) != n)
        return -1;
    const uint64_t v = byte_order::LoadBe(b, n);
    return v > static_cast<uint64_t>(INT64_MAX) ? -1 : static_cast<int64_t>(v);
}

struct SplitPart
{
    int headerLength = 0;
    int64_t rowLength = -1; // first parts only
    int64_t dataLength = -1;
    int64_t next = -1;      // -1 for the last part
    bool first = false;
    bool last = false;
};

// The header of one block of a split record at position (false for any other kind).
bool ReadSplitPart(const CRawFile &file, int64_t fileSize, int64_t position, SplitPart &p)
{
    const int64_t t = FileBigEndian(file, fileSize, position, 0, 1);
    auto be = [&](int from, int n) { return FileBigEndian(file, fileSize, position, from, n); };
    switch (t) {
    case 5: p = {13, be(1, 2), be(3, 2), be(5, 8), true, false}; break;
    case 6: p = {15, be(1, 3), be(4, 3), be(7, 8), true, false}; break;
    case 13: p = {16, be(1, 4), be(5, 3), be(8, 8), true, false}; break;
    case 7: p = {3, -1, be(1, 2), -1, false, true}; break;
    case 8: p = {4, -1, be(1, 3), -1, false, true}; break;
    case 9: p = {4, -1, be(1, 2), -1, false, true}; break;
    case 10: p = {5, -1, be(1, 3), -1, false, true}; break;
    case 11: p = {11, -1, be(1, 2), be(3, 8), false, false}; break;
    case 12: p = {12, -1, be(1, 3), be(4, 8), false, false}; break;
    default: return false;
    }
    if (p.dataLength < 0 || (p.first && p.rowLength < 0) || (!p.last && p.next < 0))
        return false;
    return position + p.headerLength + p.dataLength <= fileSize;
}

} // namespace

bool CRowBlockWalker::ReadSplitHeader()
{
    SplitPart part;
    if (!ReadSplitPart(m_file, m_llFileSize, m_llFilePosition, part) || !part.first)
        return false;
    m_header = CBlockHeader();
    m_header.nType = static_cast<int>(FileBigEndian(m_file, m_llFileSize, m_llFilePosition, 0, 1));
    m_header.nHeaderLength = part.headerLength;
    m_header.nBlockLength = static_cast<int>(part.dataLength);
    m_header.bSplit = true;
    m_header.llRowLength = part.rowLength;
    g_nBlockLength = m_header.nBlockLength;
    return true;
}

bool CRowBlockWalker::SplitRecordHolds()
{
    std::vector<CRowPiece> pieces;
    return ReadSplitHeader() && SplitRowPieces(pieces);
}

bool CRowBlockWalker::SplitRowPieces(std::vector<CRowPiece> &out) const
{
    out.clear();
    if (!m_header.bSplit || m_header.llRowLength < 0 || m_header.llRowLength > m_llFileSize)
        return false;
    int64_t position = m_llFilePosition;
    int64_t total = 0;
    // Every part holds at least one byte, so a record cannot have more parts than bytes; a
    // chain that loops runs into this bound or into the record's length.
    for (int64_t parts = 0; parts <= m_header.llRowLength; ++parts) {
        if (!Polled())
            return false;
        SplitPart part;
        if (!ReadSplitPart(m_file, m_llFileSize, position, part) || part.first != (parts == 0))
            return false;
        if (total + part.dataLength > m_header.llRowLength)
            return false;
        out.push_back(CRowPiece{position + part.headerLength, part.dataLength});
        total += part.dataLength;
        if (part.last)
            return total == m_header.llRowLength;
        if (part.next >= m_llFileSize)
            return false;
        position = part.next;
    }
    return false;
}

bool CRowBlockWalker::AssembleSplitRow(std::string &out) const
{
    out.clear();
    std::vector<CRowPiece> pieces;
    if (!SplitRowPieces(pieces))
        return false;
    out.resize(static_cast<size_t>(m_header.llRowLength));
    const CLongRowSource source(m_file, std::move(pieces));
    if (!source.Read(0, m_header.llRowLength, reinterpret_cast<unsigned char *>(out.data()))) {
        out.clear();
        return false;
    }
    return true;
}

void CRowBlockWalker::Start()
{
    m_bFinished = false;
    m_skipped.clear();
    m_llStretchStart = -1;
    m_window.Allocate(&m_file, m_llFileSize);
    m_llFilePosition = 0;
    m_llWindowOffset = 0;
    const int b = m_window.ByteAt(0);
    // A table of packed blocks starts with a block: a deleted one, a split record and
    // damage are dealt with as at any other block start.
    m_bResynchronising = !m_bDynamicTable && b == 0;
    m_nStartByte = static_cast<unsigned char>(b);
    m_nDispatchByte = m_bDynamicTable ? 1 : m_nStartByte;
}

bool RowBlockFitsAt(const CBlockHeader &h, int64_t position, int64_t fileSize)
{
    // The filler after the row may run past the end of a file cut there: the row is whole.
    const int64_t total = int64_t(h.nHeaderLength) + h.nBlockLength + h.nTailLength;
    return h.bKnownType && h.nBlockLength > 0 && total >= kMinimumBlockLength && total % kBlockAlignment == 0 &&
           int64_t(h.nHeaderLength) + h.nBlockLength <= fileSize - position;
}

bool CRowBlockWalker::RowBlockFits(const CBlockHeader &h) const
{
    return RowBlockFitsAt(h, m_llFilePosition, m_llFileSize);
}

int64_t CRowBlockWalker::DeletedBlockLength()
{
    unsigned char header[20];
    if (m_llFilePosition + 20 > m_llFileSize || m_file.ReadAt(m_llFilePosition, header, 20) != 20 || header[0] != 0)
        return 0;
    const int64_t length = static_cast<int64_t>(byte_order::LoadBe(header + 1, 3));
    if (length < kMinimumBlockLength || length % kBlockAlignment != 0 || length > m_llFileSize - m_llFilePosition)
        return 0;
    // Each link is the place of another deleted block, or all ones at the end of the chain.
    for (int at : {4, 12}) {
        const uint64_t link = byte_order::LoadBe(header + at, 8);
        if (link != ~uint64_t(0) &&
            (link >= static_cast<uint64_t>(m_llFileSize) || link % kBlockAlignment != 0 ||
             link == static_cast<uint64_t>(m_llFilePosition)))
            return 0;
    }
    return length;
}

bool CRowBlockWalker::BlockStartsAt(int64_t position) const
{
    if (position == m_llFileSize)
        return true;
    unsigned char h[8] = {};
    const int64_t n = std::min<int64_t>(8, m_llFileSize - position);
    if (position > m_llFileSize || n < 3)
        return false;
    // Asked after every row: the window nearly always holds the bytes already.
    const int64_t o = position - m_window.start();
    if (o >= 0 && o + n <= m_window.valid())
        std::memcpy(h, m_window.data() + o, static_cast<size_t>(n));
    else if (m_file.ReadAt(position, h, n) != n)
        return false;
    const int64_t left = m_llFileSize - position;
    // A row block's filler (its tail) may run past the end of a file cut there.
    switch (h[0]) {
    case 0: {
        const int64_t length = static_cast<int64_t>(byte_order::LoadBe(h + 1, 3));
        return length >= kMinimumBlockLength && length % kBlockAlignment == 0 && length <= left;
    }
    case 1: return 3 + int64_t(byte_order::LoadBe(h + 1, 2)) <= left;
    case 2: return n >= 4 && 4 + int64_t(byte_order::LoadBe(h + 1, 3)) <= left;
    case 3: return n >= 4 && 4 + int64_t(byte_order::LoadBe(h + 1, 2)) <= left;
    case 4: return n >= 5 && 5 + int64_t(byte_order::LoadBe(h + 1, 3)) <= left;
    default: {
        SplitPart part;
        return h[0] <= 13 && ReadSplitPart(m_file, m_llFileSize, position, part);
    }
    }
}

void CRowBlockWalker::SearchAfter(int64_t start)
{
    if (m_llStretchStart < 0)
        m_llStretchStart = start;
    SearchFrom((start / kBlockAlignment + 1) * kBlockAlignment);
}

void CRowBlockWalker::SearchFrom(int64_t position)
{
    if (m_llStretchStart < 0)
        m_llStretchStart = position;
    m_bResynchronising = true;
    m_bFoundByScan = false;
    if (!MoveTo(position))
        CloseStretch(m_llFileSize);
}

bool CRowBlockWalker::TakeKnownRow()
{
    CBlockHeader header;
    if (!m_knownRowHeader || !m_knownRowHeader(m_llFilePosition, header))
        return false;
    m_header = header;
    g_nBlockLength = m_header.nBlockLength;
    m_bFoundByScan = true;
    return true;
}

bool CRowBlockWalker::ClaimedEndDoubtful(int64_t blockStart) const
{
    if (!m_bDynamicTable || m_header.bSplit)
        return false;
    const int64_t rowEnd = blockStart + m_header.nHeaderLength + m_header.nBlockLength;
    const int64_t end = rowEnd + m_header.nTailLength;
    return end % kBlockAlignment != 0 || !BlockStartsAt(end);
}

void CRowBlockWalker::CloseStretch(int64_t end)
{
    if (m_llStretchStart < 0)
        return;
    NoteSkipped(m_llStretchStart, std::min(end, m_llFileSize) - m_llStretchStart);
    m_llStretchStart = -1;
}

void CRowBlockWalker::NoteSkipped(int64_t start, int64_t length)
{
    if (length <= 0)
        return;
    if (!m_skipped.empty() && m_skipped.back().start + m_skipped.back().length >= start) {
        CSkippedStretch &last = m_skipped.back();
        last.length = std::max(last.start + last.length, start + length) - last.start;
        return;
    }
    m_skipped.push_back(CSkippedStretch{start, length});
}

CRowBlockWalker::Search CRowBlockWalker::FindNextRecordBlock()
{
    while (m_llFilePosition < m_llFileSize - 1) {
        if (!Polled())
            return Search::End;
        SyncWindow();
        const int v = m_window.ByteAt(m_llWindowOffset);
        if (m_llFilePosition % kBlockAlignment == 0 && m_llFileSize - m_llFilePosition >= kMinimumBlockLength) {
            if (v >= 1 && v <= 4) {
                const CBlockHeader header = ReadBlockHeader(m_window, m_llWindowOffset, false);
                if (RowBlockFits(header) &&
                    !SwallowsKnownRow(int64_t(header.nHeaderLength) + header.nBlockLength + header.nTailLength)) {
                    m_header = header;
                    g_nBlockLength = m_header.nBlockLength;
                    return Search::Row;
                }
            } else if ((v == 5 || v == 6 || v == 13) && m_bFollowSplitRows) {
                if (SplitRecordHolds() && !SwallowsKnownRow(int64_t(m_header.nHeaderLength) + m_header.nBlockLength))
                    return Search::Row;
            } else if (v == 0) {
                const int64_t length = DeletedBlockLength();
                if (length > 0 && BlockStartsAt(m_llFilePosition + length) && !SwallowsKnownRow(length)) {
                    CloseStretch(m_llFilePosition);
                    MoveBy(length);
                    SyncWindow();
                    return Search::Deleted;
                }
            }
            if (!(v >= 1 && v <= 4) && TakeKnownRow())
                return Search::Row;
        }
        MoveBy(kBlockAlignment - m_llFilePosition % kBlockAlignment);
    }
    CloseStretch(m_llFileSize);
    m_bFinished = true;
    return Search::End;
}

bool CRowBlockWalker::NextRowStart()
{
    auto usableByte = [](int v) { return v >= 1 && v <= 4; };
    m_bFoundByScan = false;
    for (;;) {
        if (m_bFinished || m_llFilePosition >= m_llFileSize - 1 || EndRequested()) {
            // A search that reached the end of the file skipped all of it.
            if (!m_bFinished && !EndRequested() && m_bResynchronising && m_bDynamicTable && !m_bStopAtDamage)
                CloseStretch(m_llFileSize);
            return false;
        }
        // Refills are an artefact of reading through a window; they do not make the bytes
        // less trustworthy, so they do not start a resynchronisation here.
        SyncWindow();
        const int b = m_window.ByteAt(m_llWindowOffset);
        if (m_bDynamicTable && !m_bResynchronising && !usableByte(b)) {
            // A deleted block or a part of a split row at an aligned start is passed over by
            // its own header; anything else is damage and needs the search.
            if (m_bFollowSplitRows && ReadSplitHeader())
                return true;
            if (TrySkipBlock())
                continue;
            if (!m_bStopAtDamage && TakeKnownRow())
                return true;
            if (m_bStopAtDamage) {
                m_bResynchronising = true;
                return false;
            }
            SearchAfter(m_llFilePosition);
            continue;
        }
        if (!m_bDynamicTable && b == 0)
            m_bResynchronising = true;
        if (m_bDynamicTable && m_bResynchronising) {
            if (m_bStopAtDamage)
                return false;
            const Search found = FindNextRecordBlock();
            if (found == Search::End)
                return false;
            m_bResynchronising = false;
            if (found == Search::Deleted)
                continue; // sound again after it
            // A row block, or a split record whose chain holds: a guess until its row reads.
            m_bFoundByScan = true;
            return true;
        }
        // In a dynamic table a row that starts five bytes before the end cannot be a block
        // (a block takes at least 20 bytes); a fixed row there is a real row and is read.
        if (m_bDynamicTable && m_llFilePosition == m_llFileSize - 5) {
            SearchAfter(m_llFilePosition);
            CloseStretch(m_llFileSize);
            return false;
        }
        if (!m_bDynamicTable && m_bStaticMode && m_bHeaderUsable) {
            // Rows of a fixed-length table read with the index header's layout have no
            // block header: their decoder and their step come from the layout alone, so
            // nothing of a header is read for them.
            m_header = CBlockHeader();
            m_header.nType = b;
            g_nBlockLength = 0;
            return true;
        }
        m_header = ReadBlockHeader(m_window, m_llWindowOffset, m_bStaticMode);
        if (!m_header.bKnownType)
            m_bStaticMode = true;
        g_nBlockLength = m_header.nBlockLength;
        return true;
    }
}

RowDecoderKind CRowBlockWalker::ChooseDecoder() const
{
    if (!m_bHeaderUsable)
        return RowDecoderKind::ByDefinition;
    if (m_header.bSplit)
        return RowDecoderKind::Dynamic;
    if (!m_bStaticMode && m_nDispatchByte >= 1 && m_nDispatchByte <= 4)
        return RowDecoderKind::Dynamic;
    return RowDecoderKind::Fixed;
}

void CRowBlockWalker::Advance(RowDecoderKind kind, int64_t blockStart, int64_t rowLength)
{
    int64_t next;
    const bool fromHeader = kind == RowDecoderKind::Dynamic || (kind == RowDecoderKind::ByDefinition && !m_bStaticMode);
    if (fromHeader)
        next = blockStart + m_header.nHeaderLength + m_header.nBlockLength + m_header.nTailLength;
    else if (kind == RowDecoderKind::Fixed)
        next = blockStart + rowLength;
    else
        next = m_llFilePosition; // where the decoder by definition left it
    if (next <= blockStart) {
        // A row that has no length cannot be stepped over; reading on from the same start
        // would decode it for ever. The rest of the file cannot be told apart into rows.
        m_bFinished = true;
        return;
    }
    if (fromHeader && ClaimedEndDoubtful(blockStart)) {
        const int64_t rowEnd = blockStart + m_header.nHeaderLength + m_header.nBlockLength;
        if (rowEnd <= m_llFileSize && next > m_llFileSize && next % kBlockAlignment == 0) {
            // The file ends inside the filler after a whole row: it was cut there, and rows
            // after it may be lost, so what is left of the filler is a skipped stretch.
            if (rowEnd < m_llFileSize)
                NoteSkipped(rowEnd, m_llFileSize - rowEnd);
            m_bFinished = true;
            return;
        }
        // The row read whole within its block length, so the bytes that claim more (a tail
        // length) are the damaged ones: the next block is searched for from the row's end,
        // not looked for past that claim, which would lose the rows behind it.
        SearchFrom(rowEnd + (kBlockAlignment - rowEnd % kBlockAlignment) % kBlockAlignment);
        return;
    }
    if (!MoveTo(next))
        return;
    if (!fromHeader) {
        m_nDispatchByte = static_cast<unsigned char>(std::max(0, PeekByte(0)));
        // Fixed rows follow each other at their exact width (from the header's layout, or
        // the definition's built-in sizes): no filler bytes are skipped between them. A row
        // start whose deleted mark is clear is a deleted row, which is passed over by its
        // width (PrepareFixedRow, and the decoder by definition), not hunted through.
    }
}

bool CRowBlockWalker::EndRequested() const
{
    return !Polled() ||
           (m_bLimitByRecordCount && m_bHeaderUsable && static_cast<int64_t>(g_nRecordIndex.load()) > m_llRecordCount);
}

void CRowBlockWalker::AdoptSettings(const CRowBlockWalker &model)
{
    m_bHeaderUsable = model.m_bHeaderUsable;
    m_llRecordCount = model.m_llRecordCount;
    m_bDynamicTable = model.m_bDynamicTable;
    m_bStaticMode = model.m_bStaticMode;
    m_nStaticMinimumRow = model.m_nStaticMinimumRow;
    m_nStaticChecksumBytes = model.m_nStaticChecksumBytes;
    m_bAllOneByteColumns = model.m_bAllOneByteColumns;
    m_nColumnCount = model.m_nColumnCount;
    m_nStartByte = model.m_nStartByte;
    m_nDispatchByte = model.m_nDispatchByte;
    m_bLimitByRecordCount = model.m_bLimitByRecordCount;
    m_pPollFlag = model.m_pPollFlag;
    m_bFollowSplitRows = model.m_bFollowSplitRows;
}

void CRowBlockWalker::ResumeAt(int64_t position)
{
    m_bResynchronising = false;
    m_bFoundByScan = false;
    m_bFinished = false;
    if (!MoveTo(position))
        return;
    // Rows without block headers take their decoder from the byte they start with, as
    // after a step over a fixed row.
    if (m_bStaticMode)
        m_nDispatchByte = static_cast<unsigned char>(std::max(0, PeekByte(0)));
}

void CRowBlockWalker::PassFoundBlock(int64_t blockStart)
{
    SearchAfter(blockStart);
}

bool CRowBlockWalker::MoveTo(int64_t position)
{
    m_llFilePosition = position;
    m_llWindowOffset = position - m_window.start();
    if (m_llFilePosition >= m_llFileSize) {
        m_bFinished = true;
        return false;
    }
    SyncWindow();
    return true;
}

bool CRowBlockWalker::PrepareFixedRow(int64_t width)
{
    if (m_llWindowOffset + width > m_window.valid() && !m_window.ReachesFileEnd())
        SyncWindow(true);
    return width > 0 && (m_window.ByteAt(m_llWindowOffset) & 1) == 0;
}

void CRowBlockWalker::Close()
{
    m_window.Free();
    m_file.Close();
}
