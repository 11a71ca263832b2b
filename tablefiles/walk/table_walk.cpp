#include "tablefiles/walk/table_walk.h"

#include "tablefiles/decode/generated_columns_sink.h"
#include "tablefiles/decode/row_layout.h"
#include "tablefiles/decode/walked_row_decoder.h"
#include "tablefiles/definition/stored_row_definition.h"
#include "tablefiles/definition/table_definition.h"
#include "tablefiles/folder/table_file_paths.h"
#include "tablefiles/walk/block_row_ranges.h"
#include "tablefiles/walk/checksum_trial.h"
#include "tablefiles/walk/compressed_row_ranges.h"
#include "tablefiles/walk/compressed_row_walk.h"
#include "tablefiles/walk/fixed_row_ranges.h"
#include "tablefiles/walk/unique_row_sinks.h"

#include <algorithm>
#include <exception>

namespace {

// Columns that have a .MYI column-layout entry (a BIT column shorter than a byte lives in
// the flag bytes alone and has none).
int LayoutColumnCount(const CTableDefinition &definition)
{
    int count = 0;
    for (const COLUMNINFO &c : definition.m_columns) {
        if (!(c.nType == MYSQL_TYPE_BIT && BitFieldBytes(c) == 0))
            ++count;
    }
    return count;
}

// The stored-row definition of a table with generated columns; null for one without.
std::unique_ptr<CTableDefinition> StoredRows(const CTableDefinition &definition)
{
    if (!HasGeneratedColumns(definition))
        return nullptr;
    auto stored = std::make_unique<CTableDefinition>();
    DeriveStoredRowDefinition(definition, *stored);
    return stored;
}

// False for a sound index whose column layout cannot be the definition's: another
// table's .MYI under this table's name (two tables' index files swapped, a copy from
// elsewhere). Its layout would read every row wrong, so the rows are read as without an
// index. The index stores one entry per column with a layout, plus one for the flag bytes
// that a table with nullable columns (and every table of fixed rows) has.
bool LayoutFitsDefinition(const unsigned char *bytes, int64_t length, const CTableDefinition &definition)
{
    int sets = 0;
    const int64_t columns = LayoutColumnCount(definition);
    const CMyiHeaderInfo info = ParseMyiHeader(bytes, length, static_cast<int>(columns), sets);
    if (!info.bCountKnown)
        return true;
    // (An index with deleted rows is not read for its layout, but its count would still be
    // taken for this table's.)
    const int64_t stored = info.bUsable ? info.nStoredFields : info.base.fields;
    if (stored == columns)
        return definition.m_nNullableCount == 0;
    return stored == columns + 1;
}

} // namespace

CTableWalk::CTableWalk(const CTableDefinition &previewDefinition, const CTableDefinition &definition, RowUse use,
                       IRowSink *sink)
    : m_storedPreviewDefinition(StoredRows(previewDefinition)), m_storedDefinition(StoredRows(definition)),
      m_previewDefinition(m_storedPreviewDefinition ? *m_storedPreviewDefinition : previewDefinition),
      m_definition(m_storedDefinition ? *m_storedDefinition : definition), m_use(use), m_pSink(sink)
{
    const CTableDefinition &shown = use == RowUse::Preview ? previewDefinition : definition;
    if (sink && HasGeneratedColumns(shown)) {
        m_generatedSink = std::make_unique<CGeneratedColumnsSink>(shown, use == RowUse::Preview, sink);
        m_pSink = m_generatedSink.get();
    }
    // (A table with generated columns hands the sink other columns than its keys name.)
    if (sink && !m_generatedSink) {
        CUniqueKeyParts keys = UniqueKeyParts(shown);
        if (keys.Any()) {
            m_uniqueFilter = std::make_unique<CUniqueRowFilter>(std::move(keys));
            m_uniqueSink = std::make_unique<CUniqueRowSink>(*m_uniqueFilter, sink);
            m_pSink = m_uniqueSink.get();
        }
    }
    // Rows that an UPDATE made longer, or that filled the holes of deleted rows, are split
    // over several blocks: they are joined and read whole.
    m_walker.SetFollowSplitRows(true);
}

CTableWalk::~CTableWalk() = default;

void CTableWalk::ReadHeader(const QString &indexPath)
{
    const CTableDefinition &definition = m_use == RowUse::Preview ? m_previewDefinition : m_definition;
    m_walker.DefinitionPass(definition.m_columns);

    // The row format from the table's own files (see row_format.h).
    std::vector<unsigned char> bytes(kMyiHeaderSize, 0);
    const int64_t length = ReadMyiHeaderBytes(indexPath, bytes.data());
    bool fits = length <= 0 || LayoutFitsDefinition(bytes.data(), length, definition);
    const CMyiState state = ReadMyiState(bytes.data());
    bool usable = length > 0 && state.Usable() && fits;
    m_format = DecideRowFormat(usable ? &state : nullptr, FrmPathBeside(indexPath), definition.m_columns);
    const CRowFormat confirmed = ConfirmCompression(m_format, RowsFilePathFromIndexPath(indexPath));
    if (usable && m_format.format != RowFormat::Compressed && confirmed.format == RowFormat::Compressed) {
        // myisampack rewrites the index of the table it compresses: an index that does not
        // say so over a compressed data file is not this data file's.
        fits = false;
        usable = false;
        m_format = ConfirmCompression(DecideRowFormat(nullptr, FrmPathBeside(indexPath), definition.m_columns),
                                      RowsFilePathFromIndexPath(indexPath));
    } else {
        m_format = confirmed;
    }
    const bool packed = m_format.format == RowFormat::Packed;
    m_walker.SetTableKind(packed, !packed && !definition.m_columns.empty());

    // The SET count retypes entries 1..n as normal, which only a table of fixed rows can
    // afford (its decoder does not read entry types); a packed table keeps the layout its
    // .MYI gives. A .MYI cut before the end of its base information comes back unusable.
    int packedSetColumns = 0;
    int setColumns = m_walker.SetColumns();
    m_header = ParseMyiHeader(bytes.data(), length, LayoutColumnCount(definition),
                              packed || !fits ? packedSetColumns : setColumns, m_walker.PollFlag());
    if (!fits) {
        // Neither its layout nor its count is this table's.
        m_header.bUsable = false;
        m_header.bCountKnown = false;
        m_header.entries.clear();
    }
    m_walker.SetHeader(m_header.bUsable, m_header.nRecordCount);
    int64_t columnsWidth = 0;
    for (const MYICOLUMNINFO &e : m_header.entries)
        columnsWidth += e.length;
    const int pointer = m_header.bUsable ? m_header.base.recRefLength : m_format.frmPointerLength;
    m_llFixedWidth = FixedRowStride(columnsWidth, pointer, m_format.checksum);
    m_walker.SetStaticRowSizes(static_cast<int>(FixedRowStride(1, pointer, false)), m_format.checksum ? 1 : 0);
    // The data length the index records: a compressed table's file goes on a few bytes past
    // its last record.
    m_llRecordedDataLength = usable ? state.dataFileLength : -1;
    m_search.Reset(indexPath, length > 0 && fits);
}

bool CTableWalk::OpenDataFile(const QString &indexPath)
{
    m_dataPath = RowsFilePathFromIndexPath(indexPath);
    if (!m_walker.OpenDataFile(m_dataPath))
        return false;
    return true;
}

void CTableWalk::Start()
{
    // A compressed table's records are found by their own walk (see RunCompressed).
    if (!Compressed())
        m_walker.Start();
}

// The walk's own one-thread walk, for the stretches the ranges leave to it.
class CTableGapWalk : public IGapWalk
{
public:
    explicit CTableGapWalk(CTableWalk &walk) : m_walk(walk) {}
    Outcome WalkTo(int64_t from, int64_t limit, int64_t &reached) override
    {
        CRowBlockWalker &walker = m_walk.m_walker;
        if (walker.Position() != from)
            walker.ResumeAt(from);
        if (walker.Finished())
            return Outcome::Ended;
        switch (m_walk.WalkRows(limit)) {
        case CTableWalk::WalkEnd::Reached:
            reached = walker.Position();
            return Outcome::Reached;
        case CTableWalk::WalkEnd::Stopped:
            return Outcome::Stopped;
        case CTableWalk::WalkEnd::Ended:
            break;
        }
        return Outcome::Ended;
    }

private:
    CTableWalk &m_walk;
};

CTableWalkResult CTableWalk::Run(ITableWalkHooks *hooks)
{
    m_result = CTableWalkResult();
    m_llRowsCutByFileEnd = 0;
    m_llSplitRowsLost = 0;
    if (m_uniqueFilter) {
        *m_uniqueFilter = CUniqueRowFilter(m_uniqueFilter->Parts());
        // (No more rows than the data file has room for, whatever a damaged count says.)
        if (m_header.bUsable)
            m_uniqueFilter->Reserve(std::min(static_cast<int64_t>(m_header.nRecordCount), DataFileSize() / 5));
    }
    if (Compressed())
        return RunCompressed(hooks);
    CCountingSink sink(m_pSink);
    CRowDecodeContext context(m_previewDefinition, m_definition, m_use, m_header.entries, m_header.base,
                              m_walker.FileSize(), &sink);
    context.SetRowChecksum(PackedRowChecksum(), m_format.checksumSkipsNulls);
    m_bChecksumUnchecked =
        PackedRowChecksum() && !ChecksumFitsTable(context, m_walker.Window(), !m_walker.HeaderUsable());
    if (m_bChecksumUnchecked)
        context.LeaveChecksumUnchecked();
    m_pContext = &context;
    m_pCounting = &sink;
    m_pHooks = hooks;
    m_search.SetContext(&context);
    int64_t rangeEnded = 0;
    int64_t rangeAbandoned = 0;
    if (RunRanges(rangeEnded, rangeAbandoned))
        WalkRows(kWalkEnded);
    m_result.rowsDelivered = rangeEnded + sink.ended;
    m_result.rowsDropped = rangeAbandoned + sink.abandoned + m_llRowsCutByFileEnd + m_llSplitRowsLost;
    m_result.skipped = m_walker.Skipped();
    if (m_uniqueFilter)
        m_result.uniqueRows = m_uniqueFilter->Report();
    m_search.SetContext(nullptr);
    m_pContext = nullptr;
    m_pCounting = nullptr;
    m_pHooks = nullptr;
    return m_result;
}

bool CTableWalk::NextRow()
{
    for (;;) {
        if (m_walker.NextRowStart())
            return true;
        switch (m_search.Run(m_walker)) {
        case CDamageSearch::Outcome::Row:
            return true;
        case CDamageSearch::Outcome::Again:
            continue;
        case CDamageSearch::Outcome::End:
            return false;
        }
    }
}

CTableWalk::WalkEnd CTableWalk::WalkRows(int64_t limit)
{
    const CRowDecodeContext &context = *m_pContext;
    CCountingSink &sink = *m_pCounting;
    ITableWalkHooks *hooks = m_pHooks;
    auto dropped = [&](const QString &why, int64_t at) {
        if (m_result.firstError.isEmpty())
            m_result.firstError = DroppedRowText(why, at);
    };
    for (;;) {
        // The ranges take over only where the walk stands as their readers would: between
        // rows, on sound headers, with the kind of rows the walk found at the start.
        if (limit != kWalkEnded && m_walker.Position() >= limit && !m_walker.Resynchronising() &&
            m_walker.StaticMode() == m_bStaticModeOfRanges)
            return WalkEnd::Reached;
        if (hooks && !hooks->BeforeRow()) {
            m_result.stoppedByHook = true;
            return WalkEnd::Stopped;
        }
        if (!NextRow())
            return WalkEnd::Ended;
        const RowDecoderKind kind = m_walker.ChooseDecoder();
        const int64_t blockStart = m_walker.Position();
        if (m_uniqueSink)
            m_uniqueSink->NoteRowStart(blockStart);
        // A block the damage search found that holds no readable row was a guess inside a
        // damaged row: the search goes on from its next byte, not past the length it claims.
        if (!m_search.FoundBlockHoldsRow(m_walker, kind)) {
            m_walker.PassUnreadableBlock(blockStart);
            continue;
        }
        ++m_result.rowsFound;
        const int64_t abandonedBefore = sink.abandoned;
        CWalkedRow row;
        try {
            row = DecodeWalkedRow(context, m_walker, kind, blockStart, m_llFixedWidth);
        } catch (const std::exception &e) {
            // A decoder that fails gives up its row; the walk goes on with the same move.
            row = CWalkedRow();
            row.kind = kind;
            sink.AbandonRow();
            dropped(QString::fromLocal8Bit(e.what()), blockStart);
        } catch (...) {
            row = CWalkedRow();
            row.kind = kind;
            sink.AbandonRow();
            dropped(QStringLiteral("The row could not be read"), blockStart);
        }
        const bool unreadable = sink.abandoned > abandonedBefore;
        if (unreadable && !m_walker.EndRequested())
            dropped(QStringLiteral("The row's bytes do not hold its columns"), blockStart);
        if (row.damagedDeleted)
            m_walker.NoteSkipped(blockStart, row.rowLength);
        if (row.cutByFileEnd) {
            if (!unreadable) // (a row the decoder gave up is counted with the sink's)
                ++m_llRowsCutByFileEnd;
            dropped(QStringLiteral("The data file ends inside the row"), blockStart);
            m_walker.NoteSkipped(blockStart, m_walker.FileSize() - blockStart);
        }
        if (row.splitPartsMissing) {
            ++m_llSplitRowsLost;
            dropped(QStringLiteral("The row is split over several blocks and a part of it is missing"), blockStart);
        }
        const bool blockRow = row.kind == RowDecoderKind::Dynamic ||
                              (row.kind == RowDecoderKind::ByDefinition && !m_walker.StaticMode());
        if (blockRow) {
            // A split record whose chain does not hold may have lost its part to the damage
            // of its own header: its length is no better than the chain.
            if (unreadable || row.splitPartsMissing) {
                // Nothing of its header can be trusted: the search goes on right after its
                // start (a Stop ends the walk at the next row start instead).
                if (!m_walker.EndRequested())
                    m_walker.PassUnreadableBlock(blockStart);
                if (hooks)
                    hooks->AfterRow();
                continue;
            }
            m_walker.RowTaken(blockStart);
        }
        if (row.fixedFailed) {
            m_result.fixedRowFailed = true;
            return WalkEnd::Ended;
        }
        if (hooks)
            hooks->AfterRow();
        m_walker.Advance(row.kind, blockStart, row.rowLength);
        if (m_walker.Finished())
            return WalkEnd::Ended;
    }
}

namespace {

// The hooks the ranges run before and after each row they hand on: the caller's, after the
// checks the walk itself makes before each row (its poll flag, and the preview's end after
// the header's record count), which end the walk as the one-thread walk ends it.
class CRangeHooks : public ITableWalkHooks
{
public:
    CRangeHooks(ITableWalkHooks *inner, const CRowBlockWalker &walker) : m_pInner(inner), m_walker(walker) {}
    bool BeforeRow() override
    {
        if (m_walker.EndRequested()) {
            m_bWalkOver = true;
            return false;
        }
        return !m_pInner || m_pInner->BeforeRow();
    }
    void AfterRow() override
    {
        if (m_pInner)
            m_pInner->AfterRow();
    }
    bool WalkOver() const { return m_bWalkOver; }

private:
    ITableWalkHooks *m_pInner;
    const CRowBlockWalker &m_walker;
    bool m_bWalkOver = false;
};

} // namespace

bool CTableWalk::RunRanges(int64_t &ended, int64_t &abandoned)
{
    // Only from a walk that stands at its first row on sound headers. The range sinks take
    // the rows' values as they are, so a table whose generated columns' values must be left
    // out stays on the one-thread walk.
    if (!m_makeRangeSink || m_nRangeThreads < 2 || m_generatedSink || m_walker.Finished() ||
        m_walker.Resynchronising())
        return true;
    const int64_t rangeBytes = int64_t(1) << 20;
    // The readers take their settings from a copy: the walk's own walker moves on while
    // they read.
    CRowBlockWalker model;
    model.AdoptPlace(m_walker);
    m_bStaticModeOfRanges = m_walker.StaticMode();
    CRangeSetup setup;
    setup.firstError = &m_result.firstError;
    setup.pollFlag = m_walker.PollFlag();
    setup.threads = m_nRangeThreads;
    setup.makeSink = RangeSinkMaker();
    CRowDecodeInputs table;
    table.previewDefinition = &m_previewDefinition;
    table.definition = &m_definition;
    table.entries = &m_header.entries;
    table.base = &m_header.base;
    table.dataFileSize = m_walker.FileSize();
    table.use = m_use;
    table.rowChecksum = PackedRowChecksum();
    table.checksumUnchecked = m_bChecksumUnchecked;
    table.checksumSkipsNulls = m_format.checksumSkipsNulls;
    CFixedRangeLayout fixed;
    CBlockRangeLayout blocks;
    const bool fixedRows = !m_walker.DynamicTable() && m_walker.StaticMode() && m_walker.HeaderUsable() &&
                           m_walker.Position() == 0;
    const bool blockRows = m_walker.DynamicTable() && !m_walker.StaticMode() && !m_dataPath.isEmpty();
    if (fixedRows) {
        fixed.table = table;
        fixed.file = &m_walker.File();
        fixed.width = m_llFixedWidth;
        fixed.pointerBytes = m_walker.StaticMinimumRow() - 1;
        if (!CutFixedRanges(fixed, rangeBytes, setup))
            return true;
        setup.makeReader = [&fixed] { return MakeFixedRangeReader(fixed); };
    } else if (blockRows) {
        blocks.table = table;
        blocks.model = &model;
        blocks.dataPath = m_dataPath;
        blocks.fixedWidth = m_llFixedWidth;
        if (!CutBlockRanges(blocks, rangeBytes, setup))
            return true;
        setup.makeReader = [&blocks] { return MakeBlockRangeReader(blocks); };
    } else {
        return true;
    }
    CTableGapWalk gaps(*this);
    CRangeHooks hooks(m_pHooks, m_walker);
    const CRangeOutcome outcome = WalkRanges(setup, &hooks, gaps);
    m_result.rowsFound += outcome.rowsFound;
    ended += outcome.rowsEnded;
    abandoned += outcome.rowsAbandoned;
    if (outcome.stoppedByHook) {
        m_result.stoppedByHook = !hooks.WalkOver();
        return false;
    }
    if (outcome.resumeAt == kWalkEnded)
        return false;
    // The one-thread walk goes on where the ranges ended, as if it had stepped there.
    m_walker.ResumeAt(outcome.resumeAt);
    return !m_walker.Finished();
}

CTableWalkResult CTableWalk::RunCompressed(ITableWalkHooks *hooks)
{
    const CTableDefinition &definition = m_use == RowUse::Preview ? m_previewDefinition : m_definition;
    const CCompressedFields fields = CompressedFields(m_header, definition, m_format.packedBeforeCompression);
    std::vector<MYICOLUMNINFO> rowEntries = fields.entries;
    if (!fields.flagEntry)
        rowEntries.insert(rowEntries.begin(), MYICOLUMNINFO());
    MYIBASEINFO base = m_header.base;
    base.fields = static_cast<uint32_t>(rowEntries.size());

    CCountingSink sink(m_pSink);
    const CRowDecodeContext context(m_previewDefinition, m_definition, m_use, rowEntries, base, m_walker.FileSize(),
                                    &sink);
    CCompressedDataHeader header;
    QString why;
    if (!ReadCompressedDataHeader(m_walker.File(), fields.entries, header, why)) {
        m_result.rowsFound = 1;
        m_result.rowsDropped = 1;
        m_result.firstError = DroppedRowText(why, 0);
        return m_result;
    }
    CCompressedWalkSetup setup;
    setup.table.file = &m_walker.File();
    setup.table.dataEnd = CompressedDataEnd(m_walker.File(), header.headerLength, m_llRecordedDataLength);
    setup.table.header = &header;
    setup.table.packedFlags = m_format.packedBeforeCompression;
    setup.table.blankFlagEntry = !fields.flagEntry;
    setup.context = &context;
    setup.hooks = hooks;
    setup.endRequested = [this] { return m_walker.EndRequested(); };
    if (m_uniqueSink)
        setup.rowStarts = [this](int64_t at) { m_uniqueSink->NoteRowStart(at); };
    CCompressedRowWalk walk(setup, sink, m_result);

    // The records decoded ahead on the range threads, as a table of fixed rows is.
    int64_t from = header.headerLength;
    int64_t rangeEnded = 0;
    int64_t rangeAbandoned = 0;
    bool walkOn = true;
    CCompressedRangeLayout layout;
    layout.table =
        CRowDecodeInputs{&m_previewDefinition, &m_definition, &rowEntries, &base, m_walker.FileSize(), m_use};
    layout.records = setup.table;
    CRangeSetup ranges;
    if (m_makeRangeSink && m_nRangeThreads >= 2 && !m_generatedSink &&
        CutCompressedRanges(layout, int64_t(1) << 20, ranges)) {
        ranges.firstError = &m_result.firstError;
        ranges.pollFlag = m_walker.PollFlag();
        ranges.threads = m_nRangeThreads;
        ranges.makeSink = RangeSinkMaker();
        ranges.makeReader = [&layout] { return MakeCompressedRangeReader(layout); };
        CRangeHooks rangeHooks(hooks, m_walker);
        const CRangeOutcome outcome = WalkRanges(ranges, &rangeHooks, walk);
        m_result.rowsFound += outcome.rowsFound;
        rangeEnded = outcome.rowsEnded;
        rangeAbandoned = outcome.rowsAbandoned;
        if (outcome.stoppedByHook)
            m_result.stoppedByHook = !rangeHooks.WalkOver();
        walkOn = !outcome.stoppedByHook && outcome.resumeAt != kWalkEnded;
        from = outcome.resumeAt;
    }
    if (walkOn) {
        int64_t reached = from;
        walk.WalkTo(from, kWalkEnded, reached);
    }
    m_result.rowsDelivered = rangeEnded + sink.ended;
    m_result.rowsDropped += rangeAbandoned + sink.abandoned;
    if (m_uniqueFilter)
        m_result.uniqueRows = m_uniqueFilter->Report();
    return m_result;
}

std::function<std::unique_ptr<IKeptRowSink>()> CTableWalk::RangeSinkMaker()
{
    if (!m_uniqueFilter)
        return m_makeRangeSink;
    return [this]() -> std::unique_ptr<IKeptRowSink> {
        return std::make_unique<CUniqueKeptRows>(*m_uniqueFilter, m_makeRangeSink());
    };
}

void CTableWalk::Close()
{
    m_walker.Close();
}
