#include "tablefiles/decode/dynamic_row_decoder.h"

#include "platform/byte_order.h"
#include "tablefiles/datafile/long_row_source.h"
#include "tablefiles/datafile/data_window.h"
#include "tablefiles/decode/packed_record_form.h"
#include "tablefiles/decode/row_checksum.h"
#include "tablefiles/decode/row_frame.h"
#include "tablefiles/decode/row_layout.h"
#include "tablefiles/decode/stored_value_output.h"
#include "tablefiles/definition/table_definition.h"
#include "tablefiles/values/char_padding.h"
#include "tablefiles/values/value_texts.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// The bytes of one packed row. A row that lies wholly in the window's valid bytes is read
// there; any other row (one that runs past the window, a long BLOB) is read from the file
// into a buffer of its own, so no value is cut and nothing past the data is ever read.
struct PackedRow
{
    const unsigned char *data = nullptr;
    int64_t size = 0;
    std::string owned;
};

bool LoadRow(CDataWindow &window, int64_t rowPosition, int64_t rowOffset, int64_t blockLength, int64_t dataFileSize,
             PackedRow &row)
{
    // A block that claims more than the file holds is read as far as the file goes; the
    // fields that would lie past its end abandon the row.
    const int64_t size = std::max<int64_t>(0, std::min<int64_t>(blockLength, dataFileSize - rowPosition));
    if (rowOffset >= 0 && rowOffset + size <= window.valid()) {
        row.data = window.data() + rowOffset;
        row.size = size;
        return true;
    }
    if (!window.CopyBytes(rowPosition, size, row.owned))
        return false;
    row.data = reinterpret_cast<const unsigned char *>(row.owned.data());
    row.size = size;
    return true;
}

} // namespace

namespace {

// A column's value as the walk found it in the packed row.
struct CPackedValue
{
    const unsigned char *bytes = nullptr;
    int64_t size = 0;
    bool packedChar = false; // a CHAR whose stored bytes are the packed ones
    bool zero = false;       // the field stores nothing: the value is the type's zero
    bool inFile = false;     // a long BLOB left in the source, handed on in chunks
};

// What reading a field found.
enum class FieldRead {
    Read,
    PastRow,            // the field runs past the row's bytes (or the bytes at hand), or is not
                        // in the form the packing gives it (packed_record_form.h)
    ImpossibleBlobLength // a BLOB length no data file of this size can hold
};

// The walk over the columns of one packed row (row[0 .. size)), handing them to the frame;
// At() counts the bytes passed. Ends with the row end, or abandons the row when a field runs
// past its bytes. Only row[0 .. available) is ever read: a trial read passes fewer bytes
// than the row has, and a field that needs more than that leaves the answer undecided.
// With a source the row is not in memory (row is null): its bytes are read from the source
// as the walk needs them, and a long BLOB value is handed on in chunks.
class CPackedRowWalk
{
public:
    CPackedRowWalk(CRowFrame &frame, const CColumnLayout &layout, const unsigned char *row, int64_t size,
                   int64_t available, int64_t dataFileSize, CLongRowSource *source)
        : m_frame(frame), m_layout(layout), m_row(row), m_size(size), m_available(std::clamp<int64_t>(available, 0, size)),
          m_dataFileSize(dataFileSize), m_source(source)
    {
    }

    RowDecodeResult Walk();
    // The bytes of the row passed so far.
    int64_t At() const { return m_at; }

private:
    // Whether the row's first end bytes can be read; when not, the row is given up, or,
    // when the row has those bytes but they are not at hand, left undecided.
    bool Reaches(int64_t end)
    {
        if (end > m_size)
            return false;
        if (end > m_available) {
            m_pastAvailable = true;
            return false;
        }
        return true;
    }
    // Bytes [pos, pos + n) of the row; only asked for once Reaches has allowed them.
    const unsigned char *BytesAt(int64_t pos, int64_t n) { return m_source ? m_source->Bytes(pos, n) : m_row + pos; }
    RowDecodeResult GiveUp()
    {
        m_frame.Abandon();
        return m_pastAvailable ? RowDecodeResult::Undecided : RowDecodeResult::GivenUp;
    }
    bool NextPackFlag()
    {
        const int i = m_flagIndex++;
        return i / 8 < m_packBytes && (m_packFlags[i / 8] >> (i % 8)) & 1;
    }
    // Takes the next n bytes as the value.
    bool Take(int64_t n, CPackedValue &value)
    {
        if (n < 0 || !Reaches(m_at + n))
            return false;
        value.bytes = BytesAt(m_at, n);
        value.size = n;
        m_at += n;
        return true;
    }

    bool ReadPackFlags();
    bool ReadNullFlags(size_t fields, size_t &entry);
    // counted: the field goes into the row's checksum (see row_checksum.h).
    FieldRead ReadField(const MYICOLUMNINFO &entry, const COLUMNINFO &info, bool counted, CPackedValue &value);
    bool ReadVarchar(int64_t width, CPackedValue &value);
    bool ReadSpacePacked(const MYICOLUMNINFO &entry, const COLUMNINFO &info, bool counted, CPackedValue &value);
    FieldRead ReadBlob(int64_t width, CPackedValue &value);
    void CountLongValue(int64_t from, int64_t length);
    bool OutputValue(const COLUMNINFO &info, const CColumnSlot &slot, int64_t width, const CPackedValue &value);
    bool EndsExactly();

    CRowFrame &m_frame;
    const CColumnLayout &m_layout;
    const unsigned char *m_row;
    int64_t m_size;
    int64_t m_available;
    int64_t m_dataFileSize;
    CLongRowSource *m_source;
    int64_t m_at = 0;
    bool m_pastAvailable = false;
    int64_t m_packBytes = 0;
    const unsigned char *m_packFlags = nullptr;
    std::string m_packCopy;
    int m_flagIndex = 0;
    std::string m_unpacked;
    CRowChecksum m_checksum;
};

// Pack flags: one per entry that is not normal, varchar or check, in entry order.
bool CPackedRowWalk::ReadPackFlags()
{
    m_packBytes = m_layout.base.packBits;
    if (!Reaches(m_packBytes))
        return false;
    m_packFlags = m_row;
    if (m_source) {
        m_packCopy.assign(reinterpret_cast<const char *>(BytesAt(0, m_packBytes)), static_cast<size_t>(m_packBytes));
        m_packFlags = reinterpret_cast<const unsigned char *>(m_packCopy.data());
    }
    m_at = m_packBytes;
    return true;
}

// The null-flag bytes are entry 0 only when the table has nullable columns (or BIT columns
// with leftover bits): a table without them has no such bytes, and its entry 0 is its
// first column. entry is left at the first column's entry.
bool CPackedRowWalk::ReadNullFlags(size_t fields, size_t &entry)
{
    entry = 0;
    if (FlagBytes(m_frame.Definition(), 0) <= 0 || fields == 0)
        return true;
    const int64_t width = m_layout.entries[0].length;
    if (!Reaches(m_at + width))
        return false;
    const int flagBytes = static_cast<int>(std::min<int64_t>(width, 520));
    m_frame.SetNullFlags(BytesAt(m_at, flagBytes), flagBytes);
    if (m_layout.checksumChecked)
        m_checksum.Add(BytesAt(m_at, width), width);
    m_at += width;
    entry = 1;
    return true;
}

// One length byte when the column holds at most 255 bytes; otherwise a byte below 255 is
// the length, and 255 announces two big-endian length bytes.
bool CPackedRowWalk::ReadVarchar(int64_t width, CPackedValue &value)
{
    if (!Reaches(m_at + 1))
        return false;
    int64_t length = BytesAt(m_at, 1)[0];
    int64_t lengthBytes = 1;
    if (width - 1 > 255 && length == 255) {
        if (!Reaches(m_at + 3))
            return false;
        length = static_cast<int64_t>(byte_order::LoadBe(BytesAt(m_at, 3) + 1, 2));
        lengthBytes = 3;
    }
    if (!VarcharFieldInForm(width, length, static_cast<int>(lengthBytes)))
        return false;
    m_at += lengthBytes;
    return Take(length, value);
}

// A field whose trailing (or leading) spaces the packing may have left out: its pack flag
// says so, and a length byte (two above 255 bytes) then gives the bytes kept.
bool CPackedRowWalk::ReadSpacePacked(const MYICOLUMNINFO &entry, const COLUMNINFO &info, bool counted,
                                     CPackedValue &value)
{
    const int64_t width = entry.length;
    const bool charColumn = (info.nType == MYSQL_TYPE_STRING || info.nType == MYSQL_TYPE_VAR_STRING) &&
                            CharPaddingIsSpaceBytes(info.nCharset);
    const bool leading = entry.type == MYI_FIELD_SKIP_PRESPACE;
    if (!NextPackFlag()) {
        if (!Take(width, value) || !SpacePackedFieldInForm(leading, width, false, 0, value.bytes, width))
            return false;
        if (counted)
            m_checksum.Add(value.bytes, width);
        if (entry.type == MYI_FIELD_SKIP_ENDSPACE && charColumn) {
            // Stored at full width: the trailing spaces are the column's padding.
            while (value.size > 0 && value.bytes[value.size - 1] == ' ')
                --value.size;
            value.packedChar = true;
        }
        return true;
    }
    if (!Reaches(m_at + 1))
        return false;
    int64_t length = BytesAt(m_at, 1)[0];
    int64_t lengthBytes = 1;
    if (width > 255 && (length & 0x80)) {
        if (!Reaches(m_at + 2))
            return false;
        length = (length & 0x7F) + 128 * int64_t(BytesAt(m_at, 2)[1]);
        lengthBytes = 2;
    }
    if (length > width)
        return false;
    m_at += lengthBytes;
    if (!Take(length, value) ||
        !SpacePackedFieldInForm(leading, width, true, static_cast<int>(lengthBytes), value.bytes, length))
        return false;
    if (counted) {
        // The checksum is over the field as the server holds it: at full width.
        if (leading)
            m_checksum.AddRepeated(' ', width - length);
        m_checksum.Add(value.bytes, length);
        if (!leading)
            m_checksum.AddRepeated(' ', width - length);
    }
    // Put back the spaces the packing left out, so the value reads as stored. A character
    // column's trailing spaces are its padding and stay out; a binary column's are data
    // (its padding is zero bytes) and go back in, and so are the space bytes of a two-byte
    // character set (ucs2 pads with 00 20 pairs, and the packing cut the last 20 off a pair).
    if (charColumn) {
        value.packedChar = true; // the stored text is the value; trailing spaces are padding
        return true;
    }
    m_unpacked.assign(static_cast<size_t>(width - length), ' ');
    if (entry.type == MYI_FIELD_SKIP_PRESPACE)
        m_unpacked.append(reinterpret_cast<const char *>(value.bytes), static_cast<size_t>(length));
    else
        m_unpacked.insert(0, reinterpret_cast<const char *>(value.bytes), static_cast<size_t>(length));
    value.bytes = reinterpret_cast<const unsigned char *>(m_unpacked.data());
    value.size = width;
    return true;
}

// A BLOB or TEXT: its pack flag marks an empty value; otherwise its length (width - 8
// bytes), then its bytes. Read through a source, a value above one chunk stays in the file.
FieldRead CPackedRowWalk::ReadBlob(int64_t width, CPackedValue &value)
{
    if (NextPackFlag()) {
        value.zero = true; // an empty BLOB
        return FieldRead::Read;
    }
    const int lengthBytes = static_cast<int>(width) - 8;
    if (lengthBytes < 1 || lengthBytes > 4 || !Reaches(m_at + lengthBytes))
        return FieldRead::PastRow;
    const int64_t length = ReadLittleEndianInt(lengthBytes, BytesAt(m_at, lengthBytes));
    if (length > m_dataFileSize)
        return FieldRead::ImpossibleBlobLength;
    if (!StoredBlobLengthInForm(length))
        return FieldRead::PastRow;
    m_at += lengthBytes;
    if (m_source && length > kLongValueChunk) {
        if (!Reaches(m_at + length))
            return FieldRead::PastRow;
        value.bytes = nullptr;
        value.size = length;
        value.inFile = true;
        m_at += length;
        return FieldRead::Read;
    }
    return Take(length, value) ? FieldRead::Read : FieldRead::PastRow;
}

FieldRead CPackedRowWalk::ReadField(const MYICOLUMNINFO &entry, const COLUMNINFO &info, bool counted,
                                     CPackedValue &value)
{
    const int64_t width = entry.length;
    bool read;
    switch (entry.type) {
    case MYI_FIELD_VARCHAR:
        read = ReadVarchar(width, value);
        break;
    case MYI_FIELD_SKIP_ENDSPACE:
    case MYI_FIELD_SKIP_PRESPACE:
        return ReadSpacePacked(entry, info, counted, value) ? FieldRead::Read : FieldRead::PastRow;
    case MYI_FIELD_SKIP_ZERO:
        if (NextPackFlag()) {
            value.zero = true;
            if (counted)
                m_checksum.AddRepeated(0, width);
            return FieldRead::Read;
        }
        read = Take(width, value) && StoredZeroPackedFieldInForm(value.bytes, width);
        break;
    case MYI_FIELD_BLOB: {
        const FieldRead blob = ReadBlob(width, value);
        if (blob == FieldRead::Read && counted && !value.zero) {
            if (value.inFile)
                CountLongValue(m_at - value.size, value.size);
            else
                m_checksum.Add(value.bytes, value.size);
        }
        return blob;
    }
    default: // normal, check, and any type this layout does not know: the full width
        read = Take(width, value);
        break;
    }
    if (read && counted)
        m_checksum.Add(value.bytes, value.size);
    return read ? FieldRead::Read : FieldRead::PastRow;
}

// A long BLOB's bytes, left in the source, go into the checksum chunk by chunk.
void CPackedRowWalk::CountLongValue(int64_t from, int64_t length)
{
    for (int64_t done = 0; done < length;) {
        const int64_t part = std::min(length - done, kLongValueChunk);
        m_checksum.Add(BytesAt(from + done, part), part);
        done += part;
    }
}

// False when the walk must end here (a long value cut short, an ENUM index beyond the
// table's values).
bool CPackedRowWalk::OutputValue(const COLUMNINFO &info, const CColumnSlot &slot, int64_t width,
                                 const CPackedValue &value)
{
    if (value.inFile)
        return OutputLongStoredValue(m_frame, info, *m_source, m_at - value.size, value.size);
    if (value.zero)
        return OutputZeroValue(m_frame, info, width, &slot);
    // Rows read by the definition alone show a TEXT/BLOB (252) whole, as they do a
    // TINYTEXT; the longer types show their size above 255 bytes.
    const BlobPreview preview = m_layout.fromDefinition && info.nType == MYSQL_TYPE_BLOB
                                    ? BlobPreview::AlwaysText
                                    : BlobPreview::SizeTextAbove255;
    return OutputStoredValue(m_frame, info, value.bytes, value.size, value.packedChar, preview, &slot);
}

RowDecodeResult CPackedRowWalk::Walk()
{
    if (!ReadPackFlags())
        return GiveUp();
    const CTableDefinition &definition = m_frame.Definition();
    // Worked out once per table, with the decoding context the frame's definition comes from.
    const std::vector<CColumnSlot> &columnSlots = m_layout.columnSlots;
    const size_t fields = std::min<size_t>(m_layout.base.fields, m_layout.entries.size());
    size_t e = 0;
    if (!ReadNullFlags(fields, e))
        return GiveUp();

    size_t columnIndex = 0;
    for (auto column = definition.m_columns.begin(); column != definition.m_columns.end();
         ++column, ++columnIndex) {
        if (!m_frame.KeepGoing()) {
            m_frame.Abandon();
            return RowDecodeResult::GivenUp;
        }
        const COLUMNINFO &info = *column;
        const CColumnSlot &slot = columnSlots[columnIndex];
        const bool isNull = slot.nullBit >= 0 && m_frame.NullFlag(slot.nullBit);
        if (info.nType == MYSQL_TYPE_BIT && BitFieldBytes(info) == 0) {
            // Kept in the flag bytes alone: no layout entry, no field.
            if (isNull)
                m_frame.Null("null");
            else
                OutputBitValue(m_frame, info, slot, nullptr, 0);
            continue;
        }
        if (e >= fields)
            break;
        const MYICOLUMNINFO &entry = m_layout.entries[e++];
        CPackedValue value;
        const bool counted = m_layout.checksumChecked && !(isNull && m_layout.checksumSkipsNulls);
        switch (ReadField(entry, info, counted, value)) {
        case FieldRead::Read:
            break;
        case FieldRead::PastRow:
            // The field runs past its row: the row is damaged and is not written.
            return GiveUp();
        case FieldRead::ImpossibleBlobLength:
            m_frame.NoValue("BLOB");
            m_frame.Abandon();
            return RowDecodeResult::GivenUp;
        }
        if (isNull) {
            m_frame.Null("null");
            continue;
        }
        // A value the column cannot hold (an ENUM index past its values) is damage, as is a
        // long value cut short: the row is not written with what came before it.
        if (!OutputValue(info, slot, entry.length, value)) {
            m_frame.Abandon();
            return RowDecodeResult::GivenUp;
        }
    }
    if (!EndsExactly())
        return GiveUp();
    m_frame.End();
    return RowDecodeResult::Ended;
}

// A MyISAM record fills its row bytes exactly: the columns, then the checksum byte of a
// table that keeps one, which must be its columns' checksum; the pack flags no column uses
// are clear. Bytes that read as columns but leave some over, or run short, or disagree with
// their checksum, are not a record (a damaged header or row, or a guess inside other data).
bool CPackedRowWalk::EndsExactly()
{
    if (m_layout.checksumByte) {
        if (!Reaches(m_at + 1) || (m_layout.checksumChecked && !m_checksum.Matches(BytesAt(m_at, 1)[0])))
            return false;
        ++m_at;
    }
    if (m_at != m_size)
        return false;
    for (int64_t bit = m_flagIndex; bit < m_packBytes * 8; ++bit) {
        if ((m_packFlags[bit / 8] >> (bit % 8)) & 1)
            return false;
    }
    return true;
}

// Walks the row and sets at to the bytes of it passed, also when a value's rendering
// throws.
RowDecodeResult WalkPackedRow(CRowFrame &frame, const CColumnLayout &layout, const unsigned char *row, int64_t size,
                              int64_t available, int64_t dataFileSize, int64_t &at, CLongRowSource *source = nullptr)
{
    CPackedRowWalk walk(frame, layout, row, size, available, dataFileSize, source);
    try {
        const RowDecodeResult result = walk.Walk();
        at = walk.At();
        return result;
    } catch (...) {
        at = walk.At();
        throw;
    }
}

} // namespace

// A row read through a source. When saving, its fields are walked once without output
// first: a long value goes out as it is read, so a row that does not read to its end must
// be found out before any of it is written.
static RowDecodeResult WalkLongRow(CRowFrame &frame, const CRowDecodeContext &context, const CColumnLayout &layout,
                                   CLongRowSource &source, int64_t &at)
{
    if (!frame.IsPreview()) {
        CRowFrame trial(context, nullptr);
        if (WalkPackedRow(trial, layout, nullptr, source.Size(), source.Size(), context.dataFileSize, at, &source) !=
            RowDecodeResult::Ended) {
            frame.Abandon();
            return RowDecodeResult::GivenUp;
        }
        at = 0;
    }
    return WalkPackedRow(frame, layout, nullptr, source.Size(), source.Size(), context.dataFileSize, at, &source);
}

// Starts the row (its index, the sink's row start) and runs walk(frame, at) over it; at
// counts the bytes of the row the walk passed. A walk that throws gives the row up.
template <typename Walk>
static CDecodedRow DecodeStartedRow(const CRowDecodeContext &context, int64_t filePosition, Walk walk)
{
    CDecodedRow decoded;
    CRowFrame frame(context);
    if (!frame.MayStart())
        return decoded;
    frame.Begin(filePosition);
    int64_t at = 0;
    try {
        decoded.result = walk(frame, at);
    } catch (...) {
        frame.Abandon();
        decoded.result = RowDecodeResult::GivenUp;
    }
    decoded.length = at;
    return decoded;
}

CDecodedRow DecodeDynamicRow(const CRowDecodeContext &context, const CColumnLayout &layout, CDataWindow &window,
                             int64_t filePosition, int64_t windowOffset, int headerLength, int blockLength)
{
    const int64_t dataFileSize = context.dataFileSize;
    const int64_t rowPosition = filePosition + headerLength;
    CDecodedRow decoded = DecodeStartedRow(context, filePosition, [&](CRowFrame &frame, int64_t &at) {
        const int64_t rowOffset = windowOffset + headerLength;
        const int64_t size =
            std::max<int64_t>(0, std::min<int64_t>(std::max(0, blockLength), dataFileSize - rowPosition));
        const bool inWindow = rowOffset >= 0 && rowOffset + size <= window.valid();
        if (!inWindow && size > kLongRowBytes && window.file() != nullptr) {
            // Too long to be read whole: read as the walk goes, long values in chunks.
            CLongRowSource source(*window.file(), {CRowPiece{rowPosition, size}});
            return WalkLongRow(frame, context, layout, source, at);
        }
        PackedRow row;
        if (LoadRow(window, rowPosition, rowOffset, std::max(0, blockLength), dataFileSize, row))
            return WalkPackedRow(frame, layout, row.data, row.size, row.size, dataFileSize, at);
        frame.Abandon();
        return RowDecodeResult::GivenUp;
    });
    if (decoded.result != RowDecodeResult::NotStarted)
        decoded.length += headerLength;
    return decoded;
}

CDecodedRow DecodePackedRow(const CRowDecodeContext &context, const CColumnLayout &layout, const unsigned char *row,
                            int64_t size, int64_t filePosition)
{
    return DecodeStartedRow(context, filePosition, [&](CRowFrame &frame, int64_t &at) {
        return WalkPackedRow(frame, layout, row, size, size, context.dataFileSize, at);
    });
}

CDecodedRow DecodeLongPackedRow(const CRowDecodeContext &context, const CColumnLayout &layout, CLongRowSource &source,
                                int64_t filePosition)
{
    return DecodeStartedRow(context, filePosition, [&](CRowFrame &frame, int64_t &at) {
        return WalkLongRow(frame, context, layout, source, at);
    });
}

CDecodedRow TryDynamicRow(const CRowDecodeContext &context, const CColumnLayout &layout, const CDataWindow &window,
                          int64_t filePosition, int64_t windowOffset, int headerLength, int blockLength)
{
    // No sink and no Begin: the trial leaves no row behind and does not count one.
    CDecodedRow decoded;
    CRowFrame frame(context, nullptr);
    if (!frame.MayStart())
        return decoded;
    const int64_t rowPosition = filePosition + headerLength;
    const int64_t rowOffset = windowOffset + headerLength;
    // The row's bytes as LoadRow bounds them: a block that claims more than the file
    // holds has only the bytes up to its end.
    const int64_t size =
        std::max<int64_t>(0, std::min<int64_t>(std::max(0, blockLength), context.dataFileSize - rowPosition));
    const int64_t available = window.Available(rowOffset);
    if (available <= 0 && size > 0) {
        decoded.result = RowDecodeResult::Undecided;
        return decoded;
    }
    int64_t at = 0;
    try {
        const unsigned char *row = available > 0 ? window.data() + rowOffset : nullptr;
        decoded.result = WalkPackedRow(frame, layout, row, size, std::min(size, available), context.dataFileSize, at);
    } catch (...) {
        decoded.result = RowDecodeResult::GivenUp;
    }
    decoded.length = headerLength + at;
    return decoded;
}
