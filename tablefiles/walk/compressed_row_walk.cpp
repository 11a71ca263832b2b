#include "tablefiles/walk/compressed_row_walk.h"

#include "tablefiles/compressed/compressed_record.h"
#include "tablefiles/datafile/raw_file.h"
#include "tablefiles/decode/derived_layout.h"
#include "tablefiles/decode/fixed_row_decoder.h"
#include "tablefiles/decode/row_layout.h"
#include "tablefiles/walk/row_ranges.h"

#include <algorithm>
#include <exception>
#include <vector>

namespace {

// The longest record head: two coded lengths of five bytes.
const int64_t kLongestHead = 10;
const int64_t kReadAhead = int64_t(1) << 20;
// A record is held whole while it is unpacked; one that claims more than this is damage.
const int64_t kLargestRecord = int64_t(1) << 30;
// How many places the search for the next record tries between two looks at the Stop.
const int64_t kSearchPoll = 4096;
// myisampack leaves this many zero bytes after the last record, so that the server may map
// the file and read a little past a record.
const int64_t kEndMargin = 7;

} // namespace

// The data file's bytes, read ahead in large pieces.
class CCompressedRecords::CReader
{
public:
    CReader(const CRawFile &file, int64_t end) : m_file(file), m_end(end) {}

    // count bytes at position, or null when they are not all before the end of the data.
    const unsigned char *Bytes(int64_t position, int64_t count)
    {
        if (position < 0 || count < 0 || count > m_end - position)
            return nullptr;
        if (position < m_start || position + count > m_start + int64_t(m_buffer.size())) {
            const int64_t want = std::min(std::max(count, kReadAhead), m_end - position);
            m_buffer.resize(static_cast<size_t>(want));
            const int64_t got = m_file.ReadAt(position, m_buffer.data(), want);
            m_start = position;
            m_buffer.resize(static_cast<size_t>(std::max<int64_t>(got, 0)));
            if (got < count)
                return nullptr;
        }
        return m_buffer.data() + (position - m_start);
    }
    // The bytes from position to the end (at most count), for a head.
    int64_t Available(int64_t position, int64_t count) const
    {
        return std::max<int64_t>(0, std::min(count, m_end - position));
    }

private:
    const CRawFile &m_file;
    int64_t m_end;
    int64_t m_start = 0;
    std::vector<unsigned char> m_buffer;
};

CCompressedRecords::CCompressedRecords(const CCompressedTable &table)
    : m_table(table), m_reader(std::make_unique<CReader>(*table.file, table.dataEnd))
{
}

CCompressedRecords::~CCompressedRecords() = default;

int64_t CCompressedRecords::Unpack(int64_t position)
{
    const CCompressedDataHeader &header = *m_table.header;
    const int64_t available = m_reader->Available(position, kLongestHead);
    const unsigned char *headBytes = m_reader->Bytes(position, available);
    CCompressedRecordHead head;
    if (!headBytes || !ReadCompressedRecordHead(header, headBytes, available, head))
        return 0;
    // Every coded byte of a BLOB takes at least one bit.
    if (head.codedLength > kLargestRecord || head.blobLength > head.codedLength * 8)
        return 0;
    const unsigned char *coded = m_reader->Bytes(position + head.headBytes, head.codedLength);
    if (!coded || !UnpackCompressedRecord(header, coded, head.codedLength, head.blobLength, m_record))
        return 0;
    return head.headBytes + head.codedLength;
}

int64_t CCompressedRecords::Search(int64_t from, int64_t limit, const std::function<bool()> &keepGoing)
{
    const int64_t end = m_table.dataEnd;
    for (int64_t at = from; at < end && at < limit; ++at) {
        if ((at - from) % kSearchPoll == kSearchPoll - 1 && keepGoing && !keepGoing())
            return -1;
        const int64_t length = Unpack(at);
        if (length == 0)
            continue;
        if (at + length == end || Unpack(at + length) > 0)
            return at;
    }
    return std::min(end, std::max(from, limit));
}

void CCompressedRecords::Output(int64_t position, const CRowDecodeContext &context)
{
    // Kept from record to record, so its BLOB list is not made anew for every row.
    CRowImage &image = m_image;
    image.row = m_record.row.data();
    image.length = int64_t(m_record.row.size());
    image.packedFlags = m_table.packedFlags;
    const size_t shift = m_table.blankFlagEntry ? 1 : 0;
    image.blobs.assign(m_record.blobs.size() + shift, std::string_view());
    static const char empty = 0;
    for (size_t f = 0; f < m_record.blobs.size(); ++f) {
        if (m_record.blobs[f].first >= 0) {
            const std::string_view blob = m_record.Blob(f);
            image.blobs[f + shift] = blob.data() ? blob : std::string_view(&empty, 0);
        }
    }
    DecodeRowImage(context, image, position);
}

CCompressedFields CompressedFields(const CMyiHeaderInfo &header, const CTableDefinition &definition,
                                   bool packedBeforeCompression)
{
    CCompressedFields fields;
    if (header.bUsable) {
        fields.entries = header.entries;
        if (header.nStoredFields == fields.entries.size())
            return fields;
        if (header.nStoredFields + 1 == fields.entries.size()) {
            fields.entries.pop_back();
            fields.flagEntry = false;
            return fields;
        }
    }
    int packBytes = 0;
    fields.entries = DeriveDynamicLayout(definition, packBytes);
    fields.flagEntry = FlagBytes(definition, 0) > 0;
    if (!packedBeforeCompression) {
        // Fixed rows always begin with their flag byte(s), the deleted mark first.
        MYICOLUMNINFO flags;
        flags.length = static_cast<uint16_t>(FlagBytes(definition, 1));
        if (fields.flagEntry)
            fields.entries.front() = flags;
        else
            fields.entries.insert(fields.entries.begin(), flags);
        fields.flagEntry = true;
    }
    return fields;
}

namespace {

// True when the bytes of the file from position to end are all zero (or cannot be read).
bool OnlyZerosFrom(const CRawFile &file, int64_t position, int64_t end)
{
    unsigned char chunk[4096];
    while (position < end) {
        const int64_t n = std::min<int64_t>(end - position, sizeof chunk);
        if (file.ReadAt(position, chunk, n) != n)
            return true;
        if (!std::all_of(chunk, chunk + n, [](unsigned char b) { return b == 0; }))
            return false;
        position += n;
    }
    return true;
}

} // namespace

int64_t CompressedDataEnd(const CRawFile &file, int64_t headerLength, int64_t recordedLength)
{
    const int64_t size = file.Length();
    if (recordedLength >= headerLength && recordedLength <= size && OnlyZerosFrom(file, recordedLength, size))
        return recordedLength;
    unsigned char margin[kEndMargin] = {};
    if (size - kEndMargin >= headerLength && file.ReadAt(size - kEndMargin, margin, kEndMargin) == kEndMargin &&
        std::all_of(margin, margin + kEndMargin, [](unsigned char b) { return b == 0; }))
        return size - kEndMargin;
    return size;
}

CCompressedRowWalk::CCompressedRowWalk(const CCompressedWalkSetup &setup, CCountingSink &sink, CTableWalkResult &result)
    : m_setup(setup), m_sink(sink), m_result(result), m_records(setup.table)
{
}

bool CCompressedRowWalk::EndRequested() const
{
    return m_setup.endRequested && m_setup.endRequested();
}

IGapWalk::Outcome CCompressedRowWalk::WalkTo(int64_t from, int64_t limit, int64_t &reached)
{
    const CCompressedTable &table = m_setup.table;
    int64_t position = from;
    while (position < table.dataEnd) {
        if (position >= limit) {
            reached = position;
            return Outcome::Reached;
        }
        if (m_setup.hooks && !m_setup.hooks->BeforeRow()) {
            m_result.stoppedByHook = true;
            return Outcome::Stopped;
        }
        if (EndRequested())
            return Outcome::Ended;
        const int64_t length = m_records.Unpack(position);
        if (length == 0) {
            ++m_result.rowsFound;
            ++m_result.rowsDropped;
            if (m_result.firstError.isEmpty())
                m_result.firstError =
                    DroppedRowText(QStringLiteral("The compressed row could not be unpacked"), position);
            position = m_records.Search(position + 1, kWalkEnded, [this] {
                return !EndRequested() && (!m_setup.hooks || m_setup.hooks->KeepSearching());
            });
            if (position < 0) {
                m_result.stoppedByHook = m_setup.hooks != nullptr && !EndRequested();
                return m_result.stoppedByHook ? Outcome::Stopped : Outcome::Ended;
            }
            continue;
        }
        ++m_result.rowsFound;
        const int64_t abandonedBefore = m_sink.abandoned;
        if (m_setup.rowStarts)
            m_setup.rowStarts(position);
        try {
            m_records.Output(position, *m_setup.context);
        } catch (const std::exception &e) {
            m_sink.AbandonRow();
            if (m_result.firstError.isEmpty())
                m_result.firstError = DroppedRowText(QString::fromLocal8Bit(e.what()), position);
        }
        if (m_sink.abandoned > abandonedBefore && m_result.firstError.isEmpty())
            m_result.firstError = DroppedRowText(QStringLiteral("The row's bytes do not hold its columns"), position);
        if (m_setup.hooks)
            m_setup.hooks->AfterRow();
        position += length;
    }
    return Outcome::Ended;
}
