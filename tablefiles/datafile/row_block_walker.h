#pragma once
// The walk over a .MYD file from one row start to the next, through the window: the
// dynamic block headers, the resynchronisation after a deleted or damaged block, and the
// skipped stretches it reports.
//
// The current row start is kept as a file position and a window offset that always
// satisfy filePosition == window.start() + windowOffset.
#include "tablefiles/datafile/block_kinds.h"
#include "tablefiles/datafile/data_window.h"
#include "tablefiles/datafile/long_row_source.h"
#include "tablefiles/datafile/raw_file.h"
#include "tablefiles/definition/table_definition.h"

#include <atomic>
#include <cstdint>
#include <list>
#include <string>
#include <vector>

// A row of fixed length whose deleted mark is clear, at position, holds as a deleted row
// when its link (the pointerBytes after its first byte: the number of the next deleted row,
// or all ones at the end of the chain) names another row of the file that is deleted too.
// A zeroed or overwritten row that only looks deleted fails, so its loss is not silent.
bool DeletedFixedRowHolds(const CRawFile &file, int64_t fileSize, int64_t position, int64_t stride, int pointerBytes);

// Which decoder the walk chose for the row at the current start.
enum class RowDecoderKind { Fixed, Dynamic, ByDefinition };

// A stretch of the data file that the walk passed over because it holds neither a row nor a
// deleted block it could read (damage, or the end of a file cut inside a row).
struct CSkippedStretch
{
    int64_t start = 0;
    int64_t length = 0;
};

// One walk over a data file. The retrieval driver and the table-data saver each run one;
// they differ in the flag they poll and the record-count limit.
class CRowBlockWalker
{
public:
    // Settings, made before Start (and taken over by AdoptSettings).
    // The table's kind: rows in packed blocks (dynamic), and fixed rows that carry no block
    // header (static mode).
    void SetTableKind(bool dynamic, bool staticMode)
    {
        m_bDynamicTable = dynamic;
        m_bStaticMode = staticMode;
    }
    // The .MYI header: whether its layout can be trusted, and its record count.
    void SetHeader(bool usable, int64_t recordCount)
    {
        m_bHeaderUsable = usable;
        m_llRecordCount = recordCount;
    }
    // Fixed rows read by the definition alone end at least minimumRow bytes from their
    // start (see FixedRowStride: the row-pointer size + 1), plus the checksum bytes.
    void SetStaticRowSizes(int minimumRow, int checksumBytes)
    {
        m_nStaticMinimumRow = minimumRow;
        m_nStaticChecksumBytes = checksumBytes;
    }
    // With a usable header the preview ends after the header's record count (the saver
    // walks to the end of the file): the limit is g_nRecordIndex above the count.
    void SetLimitByRecordCount(bool on) { m_bLimitByRecordCount = on; }
    // Polled by the scans; null polls nothing (the saver's walk).
    void SetPollFlag(const std::atomic<int> *flag) { m_pPollFlag = flag; }
    // Rows whose record was split over several blocks (after an update that made them
    // longer, or when they filled the holes of deleted rows) are joined from their parts
    // and decoded (NextRowStart then stops at them with Header().bSplit set); when clear,
    // they are passed over like the parts that continue them.
    void SetFollowSplitRows(bool on) { m_bFollowSplitRows = on; }
    // When set, a walk that meets damage does not search for the next block: NextRowStart
    // returns false there with Resynchronising() set (a reader that leaves damaged
    // stretches to another walk). When clear, NextRowStart returns false with Halted()
    // saying what the damage search has to do (see walk/damage_search.h).
    void SetStopAtDamage(bool on) { m_bStopAtDamage = on; }

    bool HeaderUsable() const { return m_bHeaderUsable; }
    bool DynamicTable() const { return m_bDynamicTable; }
    bool StaticMode() const { return m_bStaticMode; }
    int StaticMinimumRow() const { return m_nStaticMinimumRow; }
    int StaticChecksumBytes() const { return m_nStaticChecksumBytes; }
    const std::atomic<int> *PollFlag() const { return m_pPollFlag; }
    bool FollowSplitRows() const { return m_bFollowSplitRows; }
    // A damaged stretch is being searched through.
    bool Resynchronising() const { return m_bResynchronising; }
    // The header of the block at the current row start.
    const CBlockHeader &Header() const { return m_header; }
    CRawFile &File() { return m_file; }
    const CRawFile &File() const { return m_file; }
    // The window the decoders read the current row through (a decoder may refill it; the
    // walker brings its offset back in line before it moves on).
    CDataWindow &Window() { return m_window; }
    const CDataWindow &Window() const { return m_window; }
    int64_t FileSize() const { return m_llFileSize; }
    // The current row start, and the same byte in the window.
    int64_t Position() const { return m_llFilePosition; }
    int64_t WindowOffset() const { return m_llWindowOffset; }

    // The definition pass: dynamic table, static mode, and the SET columns before the first
    // variable-length one (SetColumns).
    void DefinitionPass(const std::list<COLUMNINFO> &columns);
    // The SET columns the definition pass counted, for the header pass.
    int SetColumns() const { return m_nSetColumns; }
    // Opens the data file; false when it is missing, unreadable or empty.
    bool OpenDataFile(const QString &path);
    // Allocates the window and finds the first row start.
    void Start();
    // Moves to the next row start and reads its block header. False when the walk ends
    // here (end of the file, a row start five bytes before its end, or the poll flag), or
    // when it meets damage (see SetStopAtDamage and Halted).
    bool NextRowStart();
    // The decoder for the row at the current start.
    RowDecoderKind ChooseDecoder() const;
    // Before a fixed row of width bytes: brings the whole row into the window, and says
    // whether the row is a deleted one (its deleted mark, bit 0 of its first byte, clear),
    // which the caller passes over by its width without decoding it.
    bool PrepareFixedRow(int64_t width);
    // After a decoder: blockStart is where the row started (file position), rowLength the
    // bytes the decoder says the row takes (a fixed row, or a row of fixed length read by
    // the definition alone; a row in a block moves by its header). Always leaves the row
    // start past blockStart (or ends the walk at the end of the file).
    void Advance(RowDecoderKind kind, int64_t blockStart, int64_t rowLength);
    // For a row start with Header().bSplit: the whole record, joined from its blocks by
    // their links. False when the chain is broken (a link out of the file, a part of the
    // wrong kind, more bytes than the record's length): the row is then passed over.
    bool AssembleSplitRow(std::string &out) const;
    // The same chain as the stretches of the file that hold the record's bytes, in order,
    // without reading them (for a record too long to be held whole). Also false when the
    // poll flag is cleared while the chain is followed.
    bool SplitRowPieces(std::vector<CRowPiece> &out) const;
    // True when the current row start was found by the damage scans rather than reached
    // from a sound header: its block is only a guess until its row reads.
    bool FoundByScan() const { return m_bFoundByScan; }
    // For a row of packed blocks that cannot be read (its bytes do not make a whole record
    // of the table, or a guess of the scans was wrong): nothing of its header is trusted,
    // neither its length nor where it says the next block is. The scans go on from the
    // next place after blockStart where a block can start, so a bad header never carries
    // the walk over rows behind it; the stretch from blockStart to the next block read is
    // noted as skipped.
    void PassUnreadableBlock(int64_t blockStart);
    // After a row was read whole at blockStart: a skipped stretch before it ends there.
    void RowTaken(int64_t blockStart) { CloseStretch(blockStart); }
    // The row block at blockStart (of a table of packed blocks, not a split record's) claims
    // an end where blocks do not lie or where no block (nor the end of the file) follows.
    // Its row may still read; Advance then searches for the next block from the row's end.
    bool ClaimedEndDoubtful(int64_t blockStart) const;
    // A block of some kind (whose lengths fit the file) starts at position, or the file
    // ends there.
    bool BlockStartsAt(int64_t position) const;
    // Notes bytes passed over that hold no row (a fixed row the end of the file cuts short).
    void NoteSkipped(int64_t start, int64_t length);
    // The stretches skipped so far, in file order (adjacent ones joined).
    const std::vector<CSkippedStretch> &Skipped() const { return m_skipped; }
    // True when the walk has reached its end (set by Advance when nothing is left).
    bool Finished() const { return m_bFinished; }
    // True when the walk is to end before its next row whatever the file holds: its poll
    // flag is cleared, or (the preview) the rows passed the usable header's record count.
    bool EndRequested() const;
    // Takes the settings of another walker over the same file (the header figures, the
    // table's kind, the row-start bytes, what the walk follows and polls), not its place.
    void AdoptSettings(const CRowBlockWalker &model);
    // Puts the walk at a position between two rows, as a walk that reached it from sound
    // headers stands there (no resynchronisation under way); at or past the end of the
    // file the walk is over.
    void ResumeAt(int64_t position);
    // Ends the walk where it stands.
    void MarkFinished() { m_bFinished = true; }
    void Close();

    // Why NextRowStart returned false, for a walk that does not stop at damage.
    enum class Halt {
        End,          // the walk is over (or was asked to end)
        DamagedStart, // a sound row start whose byte opens no block the walk reads
        Search        // a damaged stretch is to be searched through from the current start
    };
    Halt Halted() const { return m_halt; }

    // What the damage search (walk/damage_search.h) reads and moves, block by block:
    // The poll flag was cleared.
    bool PollCleared() const { return !Polled(); }
    // The byte at the current start (the window brought in line first).
    int ByteHere();
    // The header of a row block at the current start, and whether it fits where a block
    // can lie.
    CBlockHeader RowBlockHeaderHere() const;
    bool RowBlockFits(const CBlockHeader &header) const;
    // At a start the search reached whose byte is 5, 6 or 13: true, with the first block's
    // header in Header(), when the whole chain of the record's parts holds (every link in
    // the file, every part of the right kind, the lengths adding up to the record's). Such
    // a record is taken as a row like a row block that fits.
    bool SplitRecordHolds();
    // A deleted block at the current start whose header holds (length and both links);
    // its length, or 0.
    int64_t DeletedBlockLength();
    // Opens a skipped stretch at start (unless one is open) and puts the row start at the
    // next place after start where a block can begin.
    void SearchAfter(int64_t start);
    // Steps to the next place where a block can start.
    void StepToNextAlignment() { MoveBy(kBlockAlignment - m_llFilePosition % kBlockAlignment); }
    // The search found a deleted block of length bytes at the current start: the skipped
    // stretch ends there, the walk moves past it and is sound again.
    void PassDeletedBlock(int64_t length);
    // The search found a row (a row block, a split record, or a row the table's keys
    // point at) with header at the current start: the walk stops at it, a guess until its
    // row reads (FoundByScan).
    void TakeFoundRow(const CBlockHeader &header);
    // The search reached the end of the file: all of it from the stretch's start skipped.
    void EndSearch();

    // For a walker of the range readers: takes the data file's size as the model walker
    // measured it (whatever the file has become since) and allocates the window.
    void MeasuredAs(int64_t fileSize);
    // For a model of the range readers' walkers: its settings and where it stands.
    void AdoptPlace(const CRowBlockWalker &walker);

private:
    // Brings the window in line with m_llFilePosition: refills when the offset is out of
    // the window's valid bytes or past the refill offset.
    void SyncWindow(bool force = false);
    bool Polled() const { return m_pPollFlag == nullptr || m_pPollFlag->load() != 0; }
    // Puts the row start at position, or ends the walk at or past the end of the file
    // (false).
    bool MoveTo(int64_t position);
    void MoveBy(int64_t n)
    {
        m_llFilePosition += n;
        m_llWindowOffset += n;
    }
    // The byte at the current row start + k, refilling first when it lies past the valid
    // bytes of a window that does not reach the end of the file; -1 past the end of the file.
    int PeekByte(int64_t k);
    // At an aligned row start of a dynamic table whose byte is not 1 to 4: when the byte
    // opens a deleted block or a block of a split row and its header describes a block that
    // fits in the file, moves past that block and returns true.
    bool TrySkipBlock();
    // At an aligned row start whose byte is 5, 6 or 13: reads the first block's header
    // into m_header (bSplit set). False when it does not fit the file.
    bool ReadSplitHeader();
    // The header of the block at position, from the window when it holds the bytes, else
    // from the file. False when no block kind opens there or the file ends inside it.
    bool BlockAt(int64_t position, CBlockInfo &block) const;
    // A block of a split record at position whose numbers fit the file (its data within
    // it, its link a place in a file).
    bool SplitPartFits(const CBlockInfo &part, int64_t position) const;
    bool SplitPartAt(int64_t position, CBlockInfo &part) const;
    // The same from position itself (a place where a block can start), opening the stretch
    // there.
    void SearchFrom(int64_t position);

    void CloseStretch(int64_t end);

    bool m_bHeaderUsable = false;
    int64_t m_llRecordCount = 0;
    bool m_bDynamicTable = false;
    bool m_bStaticMode = false;
    int m_nStaticMinimumRow = 0;
    int m_nStaticChecksumBytes = 0;
    bool m_bResynchronising = false;
    unsigned char m_nDispatchByte = 0;
    CBlockHeader m_header;
    CRawFile m_file;
    CDataWindow m_window;
    int64_t m_llFileSize = 0;
    int64_t m_llFilePosition = 0;
    int64_t m_llWindowOffset = 0;
    bool m_bLimitByRecordCount = false;
    const std::atomic<int> *m_pPollFlag = nullptr;
    bool m_bFollowSplitRows = false;
    bool m_bStopAtDamage = false;
    Halt m_halt = Halt::End;
    int m_nSetColumns = 0;
    bool m_bFinished = false;
    bool m_bFoundByScan = false;
    // Where the skipped stretch being searched through began (-1: none open).
    int64_t m_llStretchStart = -1;
    std::vector<CSkippedStretch> m_skipped;
};
