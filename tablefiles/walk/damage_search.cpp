/*
 * Searches a damaged stretch of a packed-block data file for the next place a walk can go on, and
 * uses trial reads to accept or refuse what it finds. Run dispatches on why the walker halted.
 * FindNextRecordBlock steps through aligned positions, trying a row block, a split record and a
 * deleted block in turn. The index's row starts, read once on first need, are a cross-check: a
 * block that runs over a known row that reads is refused, and a known row whose first byte is
 * damaged is recovered. Trial results are cached per position, and SetContext and Reset clear that
 * cache.
 */
#include "tablefiles/walk/damage_search.h"

#include "tablefiles/decode/dynamic_row_decoder.h"
#include "tablefiles/decode/row_decode_context.h"

namespace {

// A window of its own over file from position, for a trial read that leaves a walk's
// window as it is. False when no block fits there.
bool WindowAt(CRawFile &file, int64_t size, int64_t position, CDataWindow &window)
{
    // Negative positions, unaligned positions, and places too near the file's end for the smallest
    // block are refused before anything is read.
    if (position < 0 || position % kBlockAlignment != 0 || size - position < kMinimumBlockLength)
        return false;
    window.Allocate(&file, size);
    window.Refill(position);
    return window.valid() > 0;
}

// A row counts as whole only when its block fits in the data file and the dynamic decoder runs it
// to Ended.
bool RowReadsWhole(const CRowDecodeContext &context, bool layoutFromDefinition, const CDataWindow &window,
                   int64_t position, const CBlockHeader &header)
{
    return RowBlockFitsAt(header, position, context.dataFileSize) &&
           TryDynamicRow(context, context.PackedLayout(layoutFromDefinition), window, position, 0,
                         header.nHeaderLength, header.nBlockLength)
                   .result == RowDecodeResult::Ended;
}

} // namespace

// Clears everything tied to the previous table, so the keys are read afresh and no cached trial
// carries over.
void CDamageSearch::Reset(const QString &indexPath, bool indexFits)
{
    m_indexPath = indexPath;
    m_bIndexFits = indexFits;
    m_bKeyStartsRead = false;
    m_keyStarts = CKeyRowStarts();
    m_llReadWholeAt = -1;
    m_knownRowReads.clear();
}

CDamageSearch::Outcome CDamageSearch::Run(CRowBlockWalker &walker)
{
    // A damaged start is tried first as a known row. Otherwise the walker is told to search after
    // it, and the next Run lands in the Search case.
    switch (walker.Halted()) {
    case CRowBlockWalker::Halt::DamagedStart:
        if (TakeKnownRow(walker))
            return Outcome::Row;
        walker.SearchAfter(walker.Position());
        return Outcome::Again;
    case CRowBlockWalker::Halt::Search:
        return FindNextRecordBlock(walker);
    case CRowBlockWalker::Halt::End:
        break;
    }
    return Outcome::End;
}

CDamageSearch::Outcome CDamageSearch::FindNextRecordBlock(CRowBlockWalker &walker)
{
    while (walker.Position() < walker.FileSize() - 1) {
        if (walker.PollCleared())
            return Outcome::End;
        const int v = walker.ByteHere();
        const int64_t position = walker.Position();
        // Positions that are off the alignment, or too close to the end, skip every test and only
        // step.
        if (position % kBlockAlignment == 0 && walker.FileSize() - position >= kMinimumBlockLength) {
            if (OpensRowBlock(v)) {
                const CBlockHeader header = walker.RowBlockHeaderHere();
                // The swallowed length counts header, body and tail, so a known start inside any
                // of them refuses the block.
                if (walker.RowBlockFits(header) &&
                    !SwallowsKnownRow(walker,
                                      int64_t(header.nHeaderLength) + header.nBlockLength + header.nTailLength)) {
                    walker.TakeFoundRow(header);
                    return Outcome::Row;
                }
            } else if (OpensSplitRecord(v) && walker.FollowSplitRows()) {
                if (walker.SplitRecordHolds() &&
                    !SwallowsKnownRow(walker, int64_t(walker.Header().nHeaderLength) + walker.Header().nBlockLength)) {
                    walker.TakeFoundRow(walker.Header());
                    return Outcome::Row;
                }
            } else if (v == 0) {
                const int64_t length = walker.DeletedBlockLength();
                // A deleted block is passed only when a block starts right after it and it covers
                // no readable known row. Again lets NextRowStart go on soundly from there.
                if (length > 0 && walker.BlockStartsAt(position + length) && !SwallowsKnownRow(walker, length)) {
                    walker.PassDeletedBlock(length);
                    return Outcome::Again;
                }
            }
            // Only a first byte that opens no row block is taken as a known row's damaged type
            // byte.
            if (!OpensRowBlock(v) && TakeKnownRow(walker))
                return Outcome::Row;
        }
        walker.StepToNextAlignment();
    }
    // Nothing was found before the file's end, so the skipped stretch runs to the end.
    walker.EndSearch();
    return Outcome::End;
}

const CKeyRowStarts &CDamageSearch::KeyStarts(const CRowBlockWalker &walker)
{
    // The keys are read at most once per Reset, even when the index does not fit and the set stays
    // empty.
    if (!m_bKeyStartsRead) {
        m_bKeyStartsRead = true;
        CKeyPointerForm form;
        form.alignment = kBlockAlignment;
        form.dataFileSize = walker.FileSize();
        if (m_bIndexFits)
            m_keyStarts = ReadKeyRowStarts(m_indexPath, form, walker.PollFlag());
    }
    return m_keyStarts;
}

bool CDamageSearch::TakeKnownRow(CRowBlockWalker &walker)
{
    const int64_t position = walker.Position();
    // Without a context no trial read can be made, so known starts go unused.
    if (m_pContext == nullptr || !KeyStarts(walker).Contains(position))
        return false;
    const int64_t next = m_keyStarts.After(position);
    CBlockHeader header;
    // The next known start bounds the row; after the last known start, the file's end does.
    if (!KnownRowHeader(walker, position, next < 0 ? walker.FileSize() : next, header))
        return false;
    walker.TakeFoundRow(header);
    // Lets FoundBlockHoldsRow skip reading this row a second time.
    m_llReadWholeAt = position;
    return true;
}

bool CDamageSearch::SwallowsKnownRow(CRowBlockWalker &walker, int64_t length)
{
    if (KeyStarts(walker).Empty() || m_pContext == nullptr)
        return false;
    // A long block can run over many rows; the first few that read are proof enough.
    constexpr int kChecks = 8;
    int checks = 0;
    const int64_t from = walker.Position();
    for (const int64_t start : m_keyStarts.Between(from, from + length)) {
        if (++checks > kChecks)
            break;
        if (KnownRowReads(walker, start))
            return true;
    }
    return false;
}

bool CDamageSearch::KnownRowReads(CRowBlockWalker &walker, int64_t position)
{
    const auto known = m_knownRowReads.find(position);
    if (known != m_knownRowReads.end())
        return known->second;
    CDataWindow window;
    // A window that cannot be made counts as not reading, and that answer is cached as well.
    const bool reads =
        WindowAt(walker.File(), m_pContext->dataFileSize, position, window) &&
        RowReadsWhole(*m_pContext, !walker.HeaderUsable(), window, position, ReadBlockHeader(window, 0, false));
    m_knownRowReads.emplace(position, reads);
    return reads;
}

bool CDamageSearch::KnownRowHeader(CRowBlockWalker &walker, int64_t position, int64_t limit,
                                   CBlockHeader &header) const
{
    CDataWindow window;
    if (!WindowAt(walker.File(), m_pContext->dataFileSize, position, window))
        return false;
    int found = 0;
    for (int type = kFirstRowBlockKind; type <= kLastRowBlockKind; ++type) {
        // Only this call's private window is changed, so each candidate type is tried on the same
        // remaining bytes.
        window.data()[0] = static_cast<unsigned char>(type);
        const CBlockHeader candidate = ReadBlockHeader(window, 0, false);
        const int64_t end = position + candidate.nHeaderLength + candidate.nBlockLength + candidate.nTailLength;
        if (end > limit || !walker.BlockStartsAt(end) ||
            !RowReadsWhole(*m_pContext, !walker.HeaderUsable(), window, position, candidate))
            continue;
        header = candidate;
        ++found;
    }
    // Exactly one type must fit. With none, or with several, the type stays undecided and the row
    // is not taken.
    return found == 1;
}

bool CDamageSearch::FoundBlockHoldsRow(const CRowBlockWalker &walker, RowDecoderKind kind) const
{
    // Starts reached normally, split records, and the row TakeKnownRow just verified are accepted
    // without another read.
    if (!walker.FoundByScan() || walker.Header().bSplit || m_pContext == nullptr ||
        walker.Position() == m_llReadWholeAt)
        return true;
    // A row block the search found at a known start whose row a trial already read whole.
    const auto known = m_knownRowReads.find(walker.Position());
    if (known != m_knownRowReads.end() && known->second && walker.Header().bKnownType)
        return true;
    // Rows of fixed length have no block to doubt.
    if (kind == RowDecoderKind::Fixed || (kind == RowDecoderKind::ByDefinition && walker.StaticMode()))
        return true;
    // Unlike RowReadsWhole, only GivenUp refuses here, so a row the window's bytes cannot settle
    // is kept and read as usual. The read uses the walker's own window at its offset.
    return TryDynamicRow(*m_pContext, m_pContext->PackedLayout(kind == RowDecoderKind::ByDefinition),
                         walker.Window(), walker.Position(), walker.WindowOffset(), walker.Header().nHeaderLength,
                         walker.Header().nBlockLength)
               .result != RowDecodeResult::GivenUp;
}
