#include "tablefiles/walk/block_row_ranges.h"

#include "tablefiles/datafile/long_row_source.h"
#include "tablefiles/decode/counting_sink.h"
#include "tablefiles/decode/row_decode_context.h"
#include "tablefiles/decode/walked_row_decoder.h"
#include "tablefiles/run_state.h"

#include <algorithm>

namespace {

// Row starts a guessed first block must lead through, header after sound header.
constexpr int kSoundHeadersForAGuess = 8;
// How far into its range a reader looks for a first block: a range with none that early
// lies inside a long row (or damage), which the walk's own thread steps over faster.
constexpr int64_t kGuessSpan = int64_t(16) << 10;
// A block holding more than this is left to the walk's own thread, which streams long
// values instead of keeping them.
constexpr int64_t kLongestKeptBlock = int64_t(1) << 20;

class CBlockRangeReader : public IRangeReader
{
public:
    explicit CBlockRangeReader(const CBlockRangeLayout &layout)
        : m_layout(layout), m_context(layout.table, nullptr)
    {
        m_bOpen = Open(m_walker) && Open(m_probe);
    }
    ~CBlockRangeReader() override
    {
        m_walker.Close();
        m_probe.Close();
    }

    void Read(int64_t begin, int64_t end, CRangeRows &rows, const CRangeWatch &watch) override
    {
        if (!m_bOpen) {
            rows.irregularAt = begin;
            return;
        }
        const bool first = begin == m_layout.model->Position();
        const int64_t start = first ? begin : GuessFirstBlock(begin, end, watch);
        if (start < 0)
            return; // no sound block in the range: the walk's own thread reads it
        Restart(m_walker, start);
        CCountingSink sink(rows.sink.get());
        m_context.sink = &sink;
        std::atomic<int> &index = ThreadRecordIndex();
        for (;;) {
            const int64_t resting = m_walker.Position();
            if (resting >= end) {
                rows.stopAt = resting;
                return;
            }
            if (watch.GiveUp(end))
                return;
            const bool more = m_walker.NextRowStart();
            // A damaged stretch: the scans that find the next block are the walk's own.
            if (m_walker.Resynchronising() || m_walker.FoundByScan()) {
                rows.irregularAt = resting;
                return;
            }
            if (!more) {
                rows.stopAt = resting;
                return;
            }
            const CBlockHeader &header = m_walker.Header();
            if ((header.bSplit && header.llRowLength > kLongestKeptBlock) || header.nBlockLength > kLongestKeptBlock) {
                rows.irregularAt = resting;
                return;
            }
            const RowDecoderKind kind = m_walker.ChooseDecoder();
            const int64_t blockStart = m_walker.Position();
            // A row whose block claims an end no block follows sends the walk searching
            // after it: the walk's own thread reads it.
            if (m_walker.ClaimedEndDoubtful(blockStart)) {
                rows.irregularAt = resting;
                return;
            }
            const int64_t endedBefore = sink.ended;
            const int64_t abandonedBefore = sink.abandoned;
            // The frame moves the index of a row it begins; a sentinel tells whether it did.
            constexpr int kNotBegun = -2;
            index.store(kNotBegun);
            CWalkedRow row;
            try {
                row = DecodeWalkedRow(m_context, m_walker, kind, blockStart, m_layout.fixedWidth);
            } catch (...) {
                // The walk's own thread reads the row again and reports what failed.
                if (sink.open())
                    sink.AbandonRow();
                rows.irregularAt = resting;
                return;
            }
            const int64_t ended = sink.ended - endedBefore;
            // A split record whose parts cannot be followed is a lost row: the walk's own
            // thread reads it again and reports it.
            // A row that does not read sends the walk searching: that is the walk's own.
            if (row.fixedFailed || row.splitPartsMissing || ended > 1 || sink.abandoned > abandonedBefore) {
                if (sink.open())
                    sink.AbandonRow();
                rows.irregularAt = resting;
                return;
            }
            rows.Record(index.load() != kNotBegun, ended, sink.abandoned > abandonedBefore, resting, blockStart);
            m_walker.Advance(row.kind, blockStart, row.rowLength);
            if (m_walker.Finished()) {
                rows.stopAt = kWalkEnded;
                return;
            }
        }
    }

private:
    // Opens the data file for a walker of the reader's own; Restart gives it its settings.
    bool Open(CRowBlockWalker &walker) const
    {
        if (!walker.OpenDataFile(m_layout.dataPath))
            return false;
        // The file as the walk's own thread measured it, whatever it has become since.
        walker.MeasuredAs(m_layout.model->FileSize());
        return true;
    }

    void Restart(CRowBlockWalker &walker, int64_t position) const
    {
        walker.AdoptSettings(*m_layout.model);
        // Scanning a damaged stretch (or a run of zeros) is the one-thread walk's; a reader
        // that scanned it would read it again for every place it tries.
        walker.SetStopAtDamage(true);
        // Where the walk ends (a Stop, the preview's record count) is for the walk's own
        // thread to tell as it hands the rows on; a reader reads its range whole.
        walker.SetPollFlag(nullptr);
        walker.SetLimitByRecordCount(false);
        walker.ResumeAt(position);
    }

    // Where the range's rows are read from: the place the true walk stands when it has come
    // into the range, else the first aligned place early in the range where a run of sound
    // block headers starts; -1 when there is none (or the true walk has passed the range).
    int64_t GuessFirstBlock(int64_t begin, int64_t end, const CRangeWatch &watch)
    {
        const int64_t fileSize = m_layout.model->FileSize();
        const int64_t last = std::min({end, fileSize, begin + kGuessSpan});
        for (int64_t at = (begin + kBlockAlignment - 1) / kBlockAlignment * kBlockAlignment; at < last;
             at += kBlockAlignment) {
            if (watch.GiveUp(end))
                return -1;
            const int64_t known = watch.walkAt.load(std::memory_order_relaxed);
            if (known >= begin)
                return known;
            if (SoundRunFrom(at))
                return at;
        }
        return -1;
    }

    // True when the walk from position steps from header to header without a scan, for
    // a few rows or to the end of the file.
    bool SoundRunFrom(int64_t position)
    {
        Restart(m_probe, position);
        // Only a byte that opens a block can start one.
        const unsigned char b = m_probe.Window().ByteAt(m_probe.WindowOffset());
        if (!OpensBlock(b))
            return false;
        for (int i = 0; i < kSoundHeadersForAGuess; ++i) {
            const bool more = m_probe.NextRowStart();
            if (m_probe.Resynchronising() || m_probe.FoundByScan())
                return false;
            if (!more)
                return true;
            const CBlockHeader &header = m_probe.Header();
            const int64_t blockStart = m_probe.Position();
            if (!header.bSplit && !header.bKnownType)
                return false;
            m_probe.Advance(RowDecoderKind::Dynamic, blockStart, 0);
            if (m_probe.Finished())
                return true;
        }
        return true;
    }

    const CBlockRangeLayout &m_layout;
    CRowDecodeContext m_context;
    CRowBlockWalker m_walker;
    CRowBlockWalker m_probe;
    bool m_bOpen = false;
};

} // namespace

bool CutBlockRanges(const CBlockRangeLayout &layout, int64_t rangeBytes, CRangeSetup &setup)
{
    const int64_t from = layout.model->Position();
    const int64_t size = layout.model->FileSize();
    if (rangeBytes <= 0 || size - from < 2 * rangeBytes)
        return false;
    setup.starts.clear();
    for (int64_t at = from; at < size; at += rangeBytes)
        setup.starts.push_back(at);
    setup.lastEnd = kWalkEnded;
    return true;
}

std::unique_ptr<IRangeReader> MakeBlockRangeReader(const CBlockRangeLayout &layout)
{
    return std::make_unique<CBlockRangeReader>(layout);
}
