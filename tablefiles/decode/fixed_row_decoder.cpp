#include "tablefiles/decode/fixed_row_decoder.h"

#include "platform/byte_order.h"
#include "tablefiles/decode/row_frame.h"
#include "tablefiles/decode/row_layout.h"
#include "tablefiles/decode/stored_value_output.h"
#include "tablefiles/values/char_padding.h"
#include "tablefiles/values/value_texts.h"

#include <algorithm>

namespace {

// A field of the row: its bytes in the window (null when none are) and how many of its
// width the window holds.
struct CFixedField
{
    const unsigned char *bytes = nullptr;
    int64_t inWindow = 0;
    int64_t width = 0;
};

// The field is saved whole, except the space padding of a character column: the server
// drops that on reading and adds it again on storing, so leaving it out changes no value (a
// BINARY column's trailing bytes are data and stay). The preview shows the text up to the
// first zero byte, or "null" when that is empty, without the padding the saved value leaves
// out: the same value shows alike in a packed row, which keeps no padding, and in a fixed or
// compressed one.
void OutputCharField(CRowFrame &frame, const COLUMNINFO &info, const CFixedField &field)
{
    if (!field.bytes) {
        frame.NoValue();
        return;
    }
    if (info.nFixedBinary != FixedBinaryNone) {
        OutputFixedBinaryValue(frame, info, field.bytes, field.inWindow);
        return;
    }
    std::string_view saved(reinterpret_cast<const char *>(field.bytes), static_cast<size_t>(field.inWindow));
    if (CharPaddingIsSpaceBytes(info.nCharset))
        saved = WithoutTrailingSpaces(saved);
    else
        saved = WithoutTrailingWideSpaces(saved, info.nCharset);
    std::string_view shown = PreviewStringBytes(field.bytes, field.inWindow, info.nLength);
    if (shown.empty())
        shown = "null";
    else
        shown = shown.substr(0, std::min(shown.size(), saved.size()));
    frame.Value(saved, shown, StringKind(info, CellKind::Text));
}

// A VARCHAR in a row of fixed length (ROW_FORMAT=FIXED): its length (one byte, two above
// 255 bytes), then its bytes, padded to the full width.
void OutputVarcharField(CRowFrame &frame, const COLUMNINFO &info, const CColumnSlot &slot, const CFixedField &field)
{
    const int lengthBytes = field.width > 256 ? 2 : 1;
    if (!field.bytes || field.inWindow < lengthBytes) {
        frame.NoValue();
        return;
    }
    const int64_t length = std::min<int64_t>(static_cast<int64_t>(byte_order::LoadLe(field.bytes, lengthBytes)),
                                             field.inWindow - lengthBytes);
    OutputStoredValue(frame, info, field.bytes + lengthBytes, length, false, BlobPreview::AlwaysText, &slot);
}

// Most ENUMs have fewer than 256 values: one byte, read in place.
uint64_t EnumIndex(const CFixedField &field)
{
    if (!field.bytes)
        return 0;
    if (field.inWindow == 1)
        return field.bytes[0];
    return ReadLittleEndian64(static_cast<int>(std::min<int64_t>(field.inWindow, 4)), field.bytes);
}

// Outputs one column from its field. False when the row ends here (an ENUM index beyond the
// table's values).
bool OutputFixedField(CRowFrame &frame, const COLUMNINFO &info, const CColumnSlot &slot, const CFixedField &field)
{
    if (!IsKnownType(info.nType)) {
        // A type this program does not know: its bytes are kept as they are.
        OutputRawValue(frame, field.bytes, field.inWindow);
        return true;
    }
    switch (info.nType) {
    case MYSQL_TYPE_STRING:
        OutputCharField(frame, info, field);
        return true;
    case MYSQL_TYPE_ENUM:
        return frame.EnumValue(slot.enumList, EnumIndex(field)) != CRowFrame::EnumSetResult::EndWalk;
    case MYSQL_TYPE_SET: {
        const uint64_t bits =
            field.bytes ? ReadLittleEndian64(static_cast<int>(std::min<int64_t>(field.inWindow, 8)), field.bytes) : 0;
        frame.SetValue(slot.enumList, bits, CellKind::Literal);
        return true;
    }
    case MYSQL_TYPE_BIT:
        OutputBitValue(frame, info, slot, field.bytes, field.inWindow);
        return true;
    case MYSQL_TYPE_VARCHAR:
        OutputVarcharField(frame, info, slot, field);
        return true;
    default:
        if (field.bytes)
            OutputStoredValue(frame, info, field.bytes, field.inWindow, false, BlobPreview::AlwaysText, &slot);
        else
            frame.NoValue();
        return true;
    }
}

// The definition's columns in step with the layout's entries. A BIT column shorter than a
// byte lives in the flag bytes alone and has no entry, so it is output between entries.
// The current column and slot are referred to, not copied: this runs for every column of
// every row.
class CFixedColumnCursor
{
public:
    CFixedColumnCursor(CRowFrame &frame, const std::vector<CColumnSlot> &columnSlots)
        : m_frame(frame), m_columns(frame.Definition().m_columns), m_column(m_columns.begin()), m_slots(&columnSlots)
    {
    }

    void OutputFlagOnlyColumns()
    {
        while (m_column != m_columns.end() && m_column->nType == MYSQL_TYPE_BIT && BitFieldBytes(*m_column) == 0) {
            const CColumnSlot &slot = (*m_slots)[m_index];
            if (slot.nullBit >= 0 && m_frame.NullFlag(slot.nullBit))
                m_frame.Null("NULL");
            else
                OutputBitValue(m_frame, *m_column, slot, nullptr, 0);
            ++m_column;
            ++m_index;
        }
    }

    // Moves to the column of the next entry. An entry past the last column keeps the last
    // column read (or an empty one).
    void NextColumn()
    {
        if (m_column == m_columns.end())
            return;
        m_info = &*m_column++;
        m_slot = &(*m_slots)[m_index++];
    }

    const COLUMNINFO &Info() const { return *m_info; }
    const CColumnSlot &Slot() const { return *m_slot; }

private:
    static const COLUMNINFO &NoColumn()
    {
        static const COLUMNINFO none;
        return none;
    }
    static const CColumnSlot &NoSlot()
    {
        static const CColumnSlot none;
        return none;
    }

    CRowFrame &m_frame;
    const std::list<COLUMNINFO> &m_columns;
    std::list<COLUMNINFO>::const_iterator m_column;
    const std::vector<CColumnSlot> *m_slots;
    size_t m_index = 0;
    const COLUMNINFO *m_info = &NoColumn();
    const CColumnSlot *m_slot = &NoSlot();
};

// The flag bytes the definition implies, but never more than the layout's first entry (the
// row's real flag bytes) holds: a definition that does not fit the file must not read
// column bytes as flags.
int NullFlagBytes(int flagBytes, const CColumnLayout &layout, int64_t available)
{
    int64_t nullBytes = std::min<int64_t>(flagBytes, available);
    if (!layout.entries.empty() && layout.base.fields > 0)
        nullBytes = std::min<int64_t>(nullBytes, layout.entries[0].length);
    return static_cast<int>(nullBytes);
}

// The row's fields, from row[0 .. available), with the flag bits at columnSlots; image, when
// given, holds the BLOB values its fields stand for.
CDecodedRow DecodeFixedLayout(const CRowDecodeContext &context, const unsigned char *row, int64_t available,
                              int64_t filePosition, const std::vector<CColumnSlot> &columnSlots, int flagBytes,
                              const CRowImage *image)
{
    CDecodedRow decoded;
    CRowFrame frame(context);
    if (!frame.MayStart())
        return decoded;
    frame.Begin(filePosition);
    const CColumnLayout &layout = context.header;

    frame.SetNullFlags(row, NullFlagBytes(flagBytes, layout, available));

    CFixedColumnCursor columns(frame, columnSlots);
    const size_t fields = std::min<size_t>(layout.base.fields, layout.entries.size());
    int64_t at = 0; // the current field's offset in the row
    for (size_t e = 0; e < fields; ++e) {
        if (!frame.KeepGoing())
            break;
        const int64_t width = layout.entries[e].length;
        decoded.length += width;
        at += width;
        if (e == 0)
            continue; // the null-flag bytes
        if (width == 0) {
            // A column of width 0 cannot be a real layout: the row is not decoded.
            frame.Abandon();
            decoded.result = RowDecodeResult::GivenUp;
            return decoded;
        }
        columns.OutputFlagOnlyColumns();
        columns.NextColumn();
        const CColumnSlot &slot = columns.Slot();
        if (slot.nullBit >= 0 && frame.NullFlag(slot.nullBit)) {
            frame.Null("NULL");
            continue;
        }
        if (image && e < image->blobs.size() && image->blobs[e].data()) {
            const std::string_view blob = image->blobs[e];
            OutputStoredValue(frame, columns.Info(), reinterpret_cast<const unsigned char *>(blob.data()),
                              int64_t(blob.size()), false, BlobPreview::SizeTextAbove255, &slot);
            continue;
        }
        CFixedField field;
        const int64_t start = at - width;
        field.width = width;
        field.bytes = (start >= 0 && start < available) ? row + start : nullptr;
        field.inWindow = field.bytes ? std::min<int64_t>(width, available - start) : 0;
        if (!OutputFixedField(frame, columns.Info(), slot, field)) {
            frame.End();
            decoded.result = RowDecodeResult::Ended;
            return decoded;
        }
    }
    if (frame.KeepGoing())
        columns.OutputFlagOnlyColumns();
    frame.End();
    decoded.result = RowDecodeResult::Ended;
    return decoded;
}

} // namespace

CDecodedRow DecodeFixedRow(const CRowDecodeContext &context, const unsigned char *window, int64_t windowValid,
                           int64_t windowOffset, int64_t filePosition)
{
    // The bytes of the row that the window holds; nothing at or past windowValid is read.
    const int64_t available = (window && windowOffset >= 0 && windowOffset < windowValid) ? windowValid - windowOffset : 0;
    const unsigned char *row = available > 0 ? window + windowOffset : nullptr;
    return DecodeFixedLayout(context, row, available, filePosition, context.fixedSlots, context.fixedFlagBytes,
                             nullptr);
}

CDecodedRow DecodeRowImage(const CRowDecodeContext &context, const CRowImage &image, int64_t filePosition)
{
    const bool packed = image.packedFlags;
    return DecodeFixedLayout(context, image.row, image.length, filePosition,
                             packed ? context.header.columnSlots : context.fixedSlots,
                             packed ? context.packedFlagBytes : context.fixedFlagBytes, &image);
}
