#include "tablefiles/datafile/row_block_walker.h"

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
// blocks of a split record (5 to 13) are stepped over by their own headers
// (block_kinds.h); a split record is joined from its parts when the caller follows them. A
// row block is read, and its row must fill its bytes exactly as a record of the table
// does; anything else (a byte no block opens with, a row that does not read) is damage.
// Nothing of a damaged header is trusted: the damage search (walk/damage_search.h) tries
// every place after its start where a block can lie, as a repair does, and takes a row
// block only when its header fits the file and its row reads whole, a split record only
// when its whole chain of parts holds, and a deleted block only when its links lie in the
// file. The bytes passed over are a skipped stretch, which the walk reports. A found row
// that does not read sends the search on from the next place after it, so no length a
// damaged byte claims can carry the walk over good rows.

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
    m_nSetColumns = 0;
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
            ++m_nSetColumns;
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
    // The blocks a row walk does not decode: a deleted block, and the parts of a split row
    // (when the walk does not follow them).
    CBlockInfo block;
    if (!BlockAt(m_llFilePosition, block) || block.RowBlock())
        return false;
    if (block.Deleted() && !BlockLengthHolds(block.blockLength))
        return false;
    const int64_t total = block.blockLength;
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

bool CRowBlockWalker::BlockAt(int64_t position, CBlockInfo &block) const
{
    unsigned char h[kLongestBlockHeader] = {};
    const int64_t n = std::min<int64_t>(kLongestBlockHeader, m_llFileSize - position);
    if (position < 0 || n < 1)
        return false;
    // Asked at every row start: the window nearly always holds the bytes already.
    const int64_t o = position - m_window.start();
    if (o >= 0 && o + n <= m_window.valid())
        std::memcpy(h, m_window.data() + o, static_cast<size_t>(n));
    else if (m_file.ReadAt(position, h, n) != n)
        return false;
    return ParseBlock(h, n, block);
}

bool CRowBlockWalker::SplitPartFits(const CBlockInfo &part, int64_t position) const
{
    return part.SplitPart() && (part.last || part.next <= uint64_t(INT64_MAX)) &&
           position + part.headerLength + part.dataLength <= m_llFileSize;
}

bool CRowBlockWalker::SplitPartAt(int64_t position, CBlockInfo &part) const
{
    return BlockAt(position, part) && SplitPartFits(part, position);
}

bool CRowBlockWalker::ReadSplitHeader()
{
    CBlockInfo part;
    if (!SplitPartAt(m_llFilePosition, part) || !part.first)
        return false;
    m_header = CBlockHeader();
    m_header.nType = part.kind;
    m_header.nHeaderLength = part.headerLength;
    m_header.nBlockLength = static_cast<int>(part.dataLength);
    m_header.bSplit = true;
    m_header.llRowLength = part.rowLength;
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
        CBlockInfo part;
        if (!SplitPartAt(position, part) || part.first != (parts == 0))
            return false;
        if (total + part.dataLength > m_header.llRowLength)
            return false;
        out.push_back(CRowPiece{position + part.headerLength, part.dataLength});
        total += part.dataLength;
        if (part.last)
            return total == m_header.llRowLength;
        if (part.next >= static_cast<uint64_t>(m_llFileSize))
            return false;
        position = static_cast<int64_t>(part.next);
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
    m_nDispatchByte = m_bDynamicTable ? 1 : static_cast<unsigned char>(b);
}

bool CRowBlockWalker::RowBlockFits(const CBlockHeader &h) const
{
    return RowBlockFitsAt(h, m_llFilePosition, m_llFileSize);
}

int64_t CRowBlockWalker::DeletedBlockLength()
{
    CBlockInfo block;
    if (m_llFileSize - m_llFilePosition < kLongestBlockHeader || !BlockAt(m_llFilePosition, block) ||
        !block.Deleted() || !BlockLengthHolds(block.blockLength) ||
        block.blockLength > m_llFileSize - m_llFilePosition || !DeletedLinksHold(block, m_llFilePosition, m_llFileSize))
        return 0;
    return block.blockLength;
}

bool CRowBlockWalker::BlockStartsAt(int64_t position) const
{
    if (position == m_llFileSize)
        return true;
    CBlockInfo block;
    if (position > m_llFileSize || m_llFileSize - position < 3 || !BlockAt(position, block))
        return false;
    const int64_t left = m_llFileSize - position;
    if (block.Deleted())
        return BlockLengthHolds(block.blockLength) && block.blockLength <= left;
    // A row block's filler (its tail) may run past the end of a file cut there.
    if (block.RowBlock())
        return block.headerLength + block.dataLength <= left;
    return SplitPartFits(block, position);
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

bool CRowBlockWalker::NextRowStart()
{
    m_bFoundByScan = false;
    m_halt = Halt::End;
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
        if (m_bDynamicTable && !m_bResynchronising && !OpensRowBlock(b)) {
            // A deleted block or a part of a split row at an aligned start is passed over by
            // its own header; anything else is damage and needs the search.
            if (m_bFollowSplitRows && ReadSplitHeader())
                return true;
            if (TrySkipBlock())
                continue;
            if (m_bStopAtDamage)
                m_bResynchronising = true;
            else
                m_halt = Halt::DamagedStart;
            return false;
        }
        if (!m_bDynamicTable && b == 0)
            m_bResynchronising = true;
        if (m_bDynamicTable && m_bResynchronising) {
            if (!m_bStopAtDamage)
                m_halt = Halt::Search;
            return false;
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
            return true;
        }
        m_header = ReadBlockHeader(m_window, m_llWindowOffset, m_bStaticMode);
        if (!m_header.bKnownType)
            m_bStaticMode = true;
        return true;
    }
}

RowDecoderKind CRowBlockWalker::ChooseDecoder() const
{
    if (!m_bHeaderUsable)
        return RowDecoderKind::ByDefinition;
    if (m_header.bSplit)
        return RowDecoderKind::Dynamic;
    if (!m_bStaticMode && OpensRowBlock(m_nDispatchByte))
        return RowDecoderKind::Dynamic;
    return RowDecoderKind::Fixed;
}

void CRowBlockWalker::Advance(RowDecoderKind kind, int64_t blockStart, int64_t rowLength)
{
    int64_t next;
    const bool fromHeader = kind == RowDecoderKind::Dynamic || (kind == RowDecoderKind::ByDefinition && !m_bStaticMode);
    if (fromHeader)
        next = blockStart + m_header.nHeaderLength + m_header.nBlockLength + m_header.nTailLength;
    else
        next = blockStart + rowLength;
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

void CRowBlockWalker::PassUnreadableBlock(int64_t blockStart)
{
    SearchAfter(blockStart);
}

int CRowBlockWalker::ByteHere()
{
    SyncWindow();
    return m_window.ByteAt(m_llWindowOffset);
}

CBlockHeader CRowBlockWalker::RowBlockHeaderHere() const
{
    return ReadBlockHeader(m_window, m_llWindowOffset, false);
}

void CRowBlockWalker::PassDeletedBlock(int64_t length)
{
    CloseStretch(m_llFilePosition);
    MoveBy(length);
    SyncWindow();
    m_bResynchronising = false;
}

void CRowBlockWalker::TakeFoundRow(const CBlockHeader &header)
{
    m_header = header;
    m_bResynchronising = false;
    m_bFoundByScan = true;
}

void CRowBlockWalker::EndSearch()
{
    CloseStretch(m_llFileSize);
    m_bFinished = true;
}

void CRowBlockWalker::MeasuredAs(int64_t fileSize)
{
    m_llFileSize = fileSize;
    m_window.Allocate(&m_file, m_llFileSize);
}

void CRowBlockWalker::AdoptPlace(const CRowBlockWalker &walker)
{
    AdoptSettings(walker);
    m_llFilePosition = walker.m_llFilePosition;
    m_llFileSize = walker.m_llFileSize;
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
