#include "tablefiles/walk/fixed_row_ranges.h"

#include "tablefiles/datafile/raw_file.h"
#include "tablefiles/datafile/row_block_walker.h"
#include "tablefiles/decode/counting_sink.h"
#include "tablefiles/decode/fixed_row_decoder.h"

#include <algorithm>

namespace {

// Whole rows the ranges walk: each fits in the file, and starts before its last byte (the
// one-thread walk ends at a row start there).
int64_t WholeRows(int64_t fileSize, int64_t width)
{
    if (width <= 0 || fileSize <= 1)
        return 0;
    int64_t rows = fileSize / width;
    while (rows > 0 && (rows - 1) * width >= fileSize - 1)
        --rows;
    return rows;
}

class CFixedRangeReader : public IRangeReader
{
public:
    explicit CFixedRangeReader(const CFixedRangeLayout &layout)
        : m_layout(layout), m_context(layout.table, nullptr)
    {
    }

    void Read(int64_t begin, int64_t end, CRangeRows &rows, const CRangeWatch &watch) override
    {
        const int64_t width = m_layout.width;
        const int64_t size = end - begin;
        const int64_t count = size / width;
        m_bytes.resize(static_cast<size_t>(size));
        if (m_layout.file->ReadAt(begin, m_bytes.data(), size) != size) {
            rows.irregularAt = begin;
            return;
        }
        rows.events.reserve(static_cast<size_t>(count));
        rows.resting.reserve(static_cast<size_t>(count));
        rows.rowStart.reserve(static_cast<size_t>(count));
        // Counts the worker's rows the way the one-thread walk counts them.
        CCountingSink sink(rows.sink.get());
        m_context.sink = &sink;
        const unsigned char *window = m_bytes.data();
        for (int64_t i = 0; i < count; ++i) {
            const int64_t offset = i * width;
            const int64_t position = begin + offset;
            if (watch.GiveUp(end))
                return;
            // A row whose deleted mark (bit 0 of its first byte) is clear is passed over.
            if ((window[offset] & 1) == 0) {
                // One that only looks deleted is damage, which the walk's own thread reports.
                if (!DeletedFixedRowHolds(*m_layout.file, m_layout.table.dataFileSize, position, width,
                                          m_layout.pointerBytes)) {
                    rows.irregularAt = position;
                    return;
                }
                rows.Record(false, 0, false, position, position);
                continue;
            }
            const int64_t endedBefore = sink.ended;
            const int64_t abandonedBefore = sink.abandoned;
            CDecodedRow decoded;
            try {
                decoded = DecodeFixedRow(m_context, window, size, offset, position);
            } catch (...) {
                decoded.result = RowDecodeResult::GivenUp;
            }
            const bool regular = decoded.result == RowDecodeResult::Ended;
            // The row's columns are followed by what makes up its stride, as in the
            // one-thread walk.
            const int64_t rowLength = std::max<int64_t>(decoded.length, width);
            const int64_t ended = sink.ended - endedBefore;
            if (!regular || rowLength != width || ended > 1) {
                if (sink.open())
                    sink.AbandonRow();
                rows.irregularAt = position;
                return;
            }
            rows.Record(true, ended, sink.abandoned > abandonedBefore, position, position);
        }
        rows.stopAt = begin + count * width;
    }

private:
    const CFixedRangeLayout &m_layout;
    CRowDecodeContext m_context;
    std::vector<unsigned char> m_bytes;
};

} // namespace

bool CutFixedRanges(const CFixedRangeLayout &layout, int64_t rangeBytes, CRangeSetup &setup)
{
    const int64_t width = layout.width;
    const int64_t rows = WholeRows(layout.table.dataFileSize, width);
    if (rows == 0)
        return false;
    const int64_t rangeRows = std::max<int64_t>(1, rangeBytes / width);
    if (rows < 2 * rangeRows)
        return false;
    setup.starts.clear();
    for (int64_t first = 0; first < rows; first += rangeRows)
        setup.starts.push_back(first * width);
    setup.lastEnd = rows * width;
    return true;
}

std::unique_ptr<IRangeReader> MakeFixedRangeReader(const CFixedRangeLayout &layout)
{
    return std::make_unique<CFixedRangeReader>(layout);
}
