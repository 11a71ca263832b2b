/*
 * Splits a compressed table's records into byte ranges for worker threads, and reads each range.
 * CutCompressedRanges lays range starts every rangeBytes from the end of the header. Each worker's
 * CCompressedRangeReader then finds its first record with CCompressedRecords::Search and unpacks
 * record after record until its range ends. It reports into CRangeRows the rows it read, where it
 * stopped, or where it met a record it could not read. Each reader owns its own CCompressedRecords
 * and decode context, so workers share only the layout.
 */
#include "tablefiles/walk/compressed_row_ranges.h"

#include "tablefiles/decode/counting_sink.h"

namespace {

class CCompressedRangeReader : public IRangeReader
{
public:
    explicit CCompressedRangeReader(const CCompressedRangeLayout &layout)
        : m_layout(layout), m_context(layout.table, nullptr), m_records(layout.records)
    {
    }

    void Read(int64_t begin, int64_t end, CRangeRows &rows, const CRangeWatch &watch) override
    {
        const int64_t dataEnd = m_layout.records.dataEnd;
        // The first range starts where the walk stands; any other at the first place that
        // looks like a record start.
        int64_t position = begin == m_layout.records.header->headerLength
                               ? begin
                               : m_records.Search(begin, end, [&watch, end] { return !watch.GiveUp(end); });
        // -1 means the watch gave up during the search, and nothing is recorded for the range.
        if (position < 0)
            return;
        // Search returned a place at or past end but still inside the data, so no record start
        // lies in this range and the whole range is marked irregular from its beginning.
        if (position >= end && position < dataEnd) {
            rows.irregularAt = begin;
            return;
        }
        // Wraps the range's sink so the rows each record ends or abandons can be read off as
        // differences of its counters.
        CCountingSink sink(rows.sink.get());
        m_context.sink = &sink;
        while (position < end && position < dataEnd) {
            if (watch.GiveUp(end))
                return;
            const int64_t length = m_records.Unpack(position);
            if (length == 0) {
                rows.irregularAt = position;
                return;
            }
            const int64_t endedBefore = sink.ended;
            const int64_t abandonedBefore = sink.abandoned;
            try {
                m_records.Output(position, m_context);
            } catch (...) {
                // A row the decoder opened before it threw is abandoned, so the sink holds no half
                // row.
                if (sink.open())
                    sink.AbandonRow();
                rows.irregularAt = position;
                return;
            }
            rows.Record(true, sink.ended - endedBefore, sink.abandoned > abandonedBefore, position, position);
            position += length;
        }
        // The loop can step past end when the last record of a range runs into the next one;
        // stopAt tells where reading actually finished.
        rows.stopAt = position;
    }

private:
    // Held by reference, so the layout must outlive the reader.
    const CCompressedRangeLayout &m_layout;
    CRowDecodeContext m_context;
    CCompressedRecords m_records;
};

} // namespace

bool CutCompressedRanges(const CCompressedRangeLayout &layout, int64_t rangeBytes, CRangeSetup &setup)
{
    const int64_t first = layout.records.header->headerLength;
    const int64_t end = layout.records.dataEnd;
    // Example: header 100, data end 1100, rangeBytes 400 gives 1000 ≥ 800, so the starts are 100,
    // 500 and 900 and the last range ends at 1100. Under 800 bytes of data there is no split.
    if (rangeBytes <= 0 || end - first < 2 * rangeBytes)
        return false;
    setup.starts.clear();
    for (int64_t at = first; at < end; at += rangeBytes)
        setup.starts.push_back(at);
    setup.lastEnd = end;
    return true;
}

std::unique_ptr<IRangeReader> MakeCompressedRangeReader(const CCompressedRangeLayout &layout)
{
    return std::make_unique<CCompressedRangeReader>(layout);
}
