#pragma once
// The one walk over a table's rows, shared by the preview and the table-data saver: the
// header pass, the row format, the walk over the .MYD block by block, the choice of decoder
// and the move to the next row. The two callers differ only in what they plug in: the row
// sink, the flag the walk polls, whether the header's record count bounds it, and a hook
// run before and after every row (the saver's Stop, roll-over and disk guard; the preview's
// count label).
#include "tablefiles/datafile/myi_header.h"
#include "tablefiles/datafile/row_block_walker.h"
#include "tablefiles/decode/counting_sink.h"
#include "tablefiles/decode/kept_row_sink.h"
#include "tablefiles/decode/row_decode_context.h"
#include "tablefiles/decode/row_sink.h"
#include "tablefiles/walk/damage_search.h"
#include "tablefiles/walk/row_format.h"
#include "tablefiles/walk/walk_hooks.h"

#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

class CTableDefinition;
class CGeneratedColumnsSink;
class CUniqueRowFilter;
class CUniqueRowSink;

class CTableWalk
{
public:
    // previewDefinition: the preview's definition (the decoders' preview argument); definition:
    // the one the rows are decoded with when saving. For the preview both are the same.
    // A table with generated columns is read with the definitions of the columns its rows
    // hold, and sink gets the columns the preview shows or the save writes (see
    // generated_columns_sink.h).
    CTableWalk(const CTableDefinition &previewDefinition, const CTableDefinition &definition, RowUse use,
               IRowSink *sink);
    ~CTableWalk();

    // Polled by the walk and the decoders (the preview's g_bRetrieving); null polls nothing.
    void SetPollFlag(const std::atomic<int> *flag) { m_walker.SetPollFlag(flag); }
    // With a usable header the preview ends after the header's record count.
    void SetLimitByRecordCount(bool on) { m_walker.SetLimitByRecordCount(on); }
    // The rows are decoded ahead on this many threads, each range into a sink makeSink gives
    // (see row_ranges.h); below 2 threads, or for a table whose rows must stay on one
    // thread, the rows go straight to the walk's sink on its own thread.
    void SetRangeThreads(int threads, std::function<std::unique_ptr<IKeptRowSink>()> makeSink)
    {
        m_nRangeThreads = threads;
        m_makeRangeSink = std::move(makeSink);
    }

    // The header pass and the row format, for the table of indexPath.
    void ReadHeader(const QString &indexPath);
    // Opens the .MYD beside the .MYI; false when it is missing, unreadable or empty.
    bool OpenDataFile(const QString &indexPath);
    // Allocates the window and finds the first row start.
    void Start();
    // Walks every row.
    CTableWalkResult Run(ITableWalkHooks *hooks = nullptr);
    void Close();

    const CMyiHeaderInfo &Header() const { return m_header; }
    const CRowFormat &Format() const { return m_format; }
    bool Compressed() const { return m_format.format == RowFormat::Compressed; }
    int64_t DataFileSize() const { return m_walker.FileSize(); }
    // The data length the index records; -1 without a usable header.
    int64_t RecordedDataLength() const { return m_llRecordedDataLength; }
    const CTableWalkResult &Result() const { return m_result; }

private:
    // The definitions the rows are read with: the callers' own, or the stored-row ones
    // derived from them.
    std::unique_ptr<CTableDefinition> m_storedPreviewDefinition;
    std::unique_ptr<CTableDefinition> m_storedDefinition;
    std::unique_ptr<CGeneratedColumnsSink> m_generatedSink;
    // Rows that break a unique key (see unique_row_filter.h); null for a table without one.
    std::unique_ptr<CUniqueRowFilter> m_uniqueFilter;
    std::unique_ptr<CUniqueRowSink> m_uniqueSink;
    // The range sinks, through the filter when there is one.
    std::function<std::unique_ptr<IKeptRowSink>()> RangeSinkMaker();
    const CTableDefinition &m_previewDefinition;
    const CTableDefinition &m_definition;
    RowUse m_use;
    IRowSink *m_pSink;
    CRowBlockWalker m_walker;
    CMyiHeaderInfo m_header;
    CRowFormat m_format;
    int64_t m_llFixedWidth = 0;
    CTableWalkResult m_result;
    int m_nRangeThreads = 1;
    std::function<std::unique_ptr<IKeptRowSink>()> m_makeRangeSink;

    // What the walk of Run reads with, while it runs.
    const CRowDecodeContext *m_pContext = nullptr;
    CCountingSink *m_pCounting = nullptr;
    ITableWalkHooks *m_pHooks = nullptr;
    QString m_dataPath;
    bool m_bStaticModeOfRanges = false;
    friend class CTableGapWalk;

    enum class WalkEnd { Reached, Ended, Stopped };
    // The one-thread walk from where the walker rests, row after row, until it rests at or
    // past limit (between rows, on sound headers) or the walk ends.
    WalkEnd WalkRows(int64_t limit);
    // The rows through the ranges, when the table's rows pay for them; false when the walk
    // ends there.
    bool RunRanges(int64_t &ended, int64_t &abandoned);
    // Packed records end in a checksum byte (a table made with CHECKSUM=1).
    bool PackedRowChecksum() const { return m_format.checksum && m_format.format == RowFormat::Packed; }
    // The table's checksum is not the one the decoder computes: its byte is passed over
    // unchecked (see checksum_trial.h). Set by Run.
    bool m_bChecksumUnchecked = false;
    // The records of a table compressed by myisampack (see compressed_row_walk.h).
    CTableWalkResult RunCompressed(ITableWalkHooks *hooks);
    int64_t m_llRecordedDataLength = -1;
    // The search through damaged stretches, with the row starts the table's keys point at.
    CDamageSearch m_search;
    // The next row start, through the damage search where the walker stops for damage;
    // false when the walk ends.
    bool NextRow();
    // Fixed rows the end of the data file cut short (lost; see CWalkedRow).
    int64_t m_llRowsCutByFileEnd = 0;
    int64_t m_llSplitRowsLost = 0;

};
