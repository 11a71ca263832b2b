#pragma once
// The search through a damaged stretch of a table of packed blocks, and the trial reads it
// makes. Nothing of a damaged header is trusted: every place after it where a block can
// lie is tried, as a repair does, and a block is taken only when its row reads whole, a
// split record only when its whole chain of parts holds, a deleted block only when its
// links lie in the file. The table's keys are a second source of row starts (read from the
// .MYI when damage first needs them): a found block is refused when its bytes run over a
// place the keys point at whose row reads, and at such a place whose first byte is damaged
// the row is read under the one row type under which it reads whole.
//
// The walk (table_walk.h) hands the search its walker whenever NextRowStart stops for
// damage; the search moves the walker to the next row or block, or ends it.
#include "tablefiles/datafile/key_row_starts.h"
#include "tablefiles/datafile/row_block_walker.h"

#include <QString>
#include <cstdint>
#include <unordered_map>

struct CRowDecodeContext;

class CDamageSearch
{
public:
    // For the table whose .MYI is indexPath; its keys are read only when indexFits (the
    // index is this table's).
    void Reset(const QString &indexPath, bool indexFits);
    // The decoding context the trial reads use, while the walk runs (null: none, and no
    // trial reads).
    void SetContext(const CRowDecodeContext *context)
    {
        m_pContext = context;
        m_knownRowReads.clear();
    }

    enum class Outcome {
        Row,   // the walker stands at a found row (FoundByScan), a guess until it reads
        Again, // the walker can go on with NextRowStart
        End    // the walk ends
    };
    // After NextRowStart returned false with walker.Halted() other than End.
    Outcome Run(CRowBlockWalker &walker);

    // False when the walker's current row start was found by the search and the row its
    // block would hold cannot be read (the decoder gives it up): the caller then passes the
    // block with CRowBlockWalker::PassUnreadableBlock. True for every other start, for a
    // row that reads, and for one that cannot be judged on the window's bytes (it is read
    // as usual). Leaves the walker, the row index and the sinks untouched.
    bool FoundBlockHoldsRow(const CRowBlockWalker &walker, RowDecoderKind kind) const;

private:
    // From the walker's start, every place where a block can start (a multiple of four) is
    // tried: a row block whose header fits and that swallows no known row, the first block
    // of a split record whose chain holds, a deleted block whose links hold and after which
    // a block starts (passed over, and the walk is sound again after it), or a known row
    // start whose first byte is damaged. End when the file ends first (the skipped stretch
    // then runs to its end) or the poll flag is cleared.
    Outcome FindNextRecordBlock(CRowBlockWalker &walker);
    // At the walker's start: a row the keys point at whose first byte is damaged.
    bool TakeKnownRow(CRowBlockWalker &walker);
    // The block at the walker's start, length bytes long, runs over a known row start
    // whose row reads.
    bool SwallowsKnownRow(CRowBlockWalker &walker, int64_t length);
    const CKeyRowStarts &KeyStarts(const CRowBlockWalker &walker);
    // True when a row block starts at position and its row reads whole there. Reads
    // through a window of its own, so the walk's window is left as it is. Each place is
    // read once: the blocks the search tries in one damaged stretch often run over the same
    // known start, and the search takes the row there later.
    bool KnownRowReads(CRowBlockWalker &walker, int64_t position);
    // At position, a place the keys point at whose first byte opens no row block: the
    // first byte taken as each row type in turn, true with the one header under which the
    // row reads whole, ends at or before limit (the next known start) and is followed by a
    // block (or the end of the file). False when none does, or more than one.
    bool KnownRowHeader(CRowBlockWalker &walker, int64_t position, int64_t limit, CBlockHeader &header) const;

    const CRowDecodeContext *m_pContext = nullptr;
    QString m_indexPath;
    bool m_bIndexFits = false;
    bool m_bKeyStartsRead = false;
    CKeyRowStarts m_keyStarts;
    // Where the last row taken at a known start lies: its trial read already showed that it
    // reads whole, so the found-block check does not read it again.
    int64_t m_llReadWholeAt = -1;
    // What the trial read at each known start found (for the walk's context).
    std::unordered_map<int64_t, bool> m_knownRowReads;
};
