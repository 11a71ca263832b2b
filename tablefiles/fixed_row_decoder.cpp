#include "tablefiles/fixed_row_decoder.h"

#include "platform/byte_order.h"
#include "tablefiles/char_padding.h"
#include "tablefiles/row_frame.h"
#include "tablefiles/row_layout.h"
#include "tablefiles/stored_value_output.h"
#include "tablefiles/run_state.h"
#include "tablefiles/value_texts.h"

#include <algorithm>

CDecodedRow DecodeFixedRow(const CRowDecodeContext &context, const unsigned char *window, int64_t windowValid,
                           int64_t windowOffset, int64_t filePosition)
{
    CDecodedRow decoded;
    CRowFrame frame(context);
    if (!frame.MayStart())
        return decoded;
    frame.Begin(filePosition);
    const std::vector<MYICOLUMNINFO> &entries = context.header.entries;
    const MYIBASEINFO &base = context.header.base;

    const CTableDefinition &definition = frame.Definition();
    // The bytes of the row that the window holds; nothing at or past windowValid is read.
    const int64_t available = (window && windowOffset >= 0 && windowOffset < windowValid) ? windowValid - windowOffset : 0;
    const unsigned char *row = available > 0 ? window + windowOffset : nullptr;

    // Where each column keeps its null flag and leftover BIT bits, and its value list.
    thread_local std::vector<CColumnSlot> columnSlots;
    DeriveColumnSlots(definition, 1, columnSlots);

    // The flag bytes the definition implies, but never more than the layout's first entry
    // (the row's real flag bytes) holds: a definition that does not fit the file must not
    // read column bytes as flags.
    int64_t nullBytes = std::min<int64_t>(FlagBytes(definition, 1), available);
    if (!entries.empty() && base.fields > 0)
        nullBytes = std::min<int64_t>(nullBytes, entries[0].length);
    frame.SetNullFlags(row, static_cast<int>(nullBytes));

    const size_t fields = std::min<size_t>(base.fields, entries.size());
    auto column = definition.m_columns.begin();
    size_t columnIndex = 0;
    COLUMNINFO info;
    CColumnSlot slot;
    int64_t at = 0;    // the current field's offset in the row

    // A BIT column shorter than a byte lives in the flag bytes alone and has no layout entry.
    auto flagOnlyColumns = [&]() {
        while (column != definition.m_columns.end() && column->nType == MYSQL_TYPE_BIT && BitFieldBytes(*column) == 0) {
            const CColumnSlot &s = columnSlots[columnIndex];
            if (s.nullBit >= 0 && frame.NullFlag(s.nullBit))
                frame.Null("NULL");
            else
                OutputBitValue(frame, *column, s, nullptr, 0);
            ++column;
            ++columnIndex;
        }
    };

    for (size_t e = 0; e < fields; ++e) {
        if (!frame.KeepGoing())
            break;
        const int64_t width = entries[e].length;
        decoded.length += width;
        if (e == 0) {
            at += width;
            continue;
        }
        if (width == 0) {
            // A column of width 0 cannot be a real layout: the row is not decoded.
            frame.Abandon();
            decoded.result = RowDecodeResult::GivenUp;
            return decoded;
        }
        flagOnlyColumns();
        if (column != definition.m_columns.end()) {
            info = *column++;
            slot = columnSlots[columnIndex++];
        }

        if (slot.nullBit >= 0 && frame.NullFlag(slot.nullBit)) {
            frame.Null("NULL");
            at += width;
            continue;
        }

        const unsigned char *field = (at >= 0 && at < available) ? row + at : nullptr;
        const int64_t inField = field ? std::min<int64_t>(width, available - at) : 0;

        if (!IsKnownType(info.nType)) {
            // A type this program does not know: its bytes are kept as they are.
            OutputRawValue(frame, field, inField);
            at += width;
            continue;
        }

        switch (info.nType) {
        case MYSQL_TYPE_STRING: {
            if (!field) {
                frame.NoValue();
                break;
            }
            // The field is saved whole, except the space padding of a character column:
            // the server drops that on reading and adds it again on storing, so leaving it
            // out changes no value (a BINARY column's trailing bytes are data and stay).
            // The preview shows the text up to the first zero byte, or "null" when that is
            // empty.
            std::string_view saved(reinterpret_cast<const char *>(field), static_cast<size_t>(inField));
            if (CharPaddingIsSpaceBytes(info.nCharset))
                saved = WithoutTrailingSpaces(saved);
            std::string_view shown = PreviewStringBytes(field, inField, info.nLength);
            if (shown.empty())
                shown = "null";
            frame.Value(saved, shown, CellKind::Text);
            break;
        }
        case MYSQL_TYPE_ENUM: {
            // Most ENUMs have fewer than 256 values: one byte, read in place.
            const uint64_t index = !field        ? 0
                                   : inField == 1 ? field[0]
                                                  : ReadLittleEndian64(static_cast<int>(std::min<int64_t>(inField, 4)), field);
            if (frame.EnumValue(slot.enumList, index) == CRowFrame::EnumSetResult::EndWalk) {
                frame.End();
                decoded.result = RowDecodeResult::Ended;
                return decoded;
            }
            break;
        }
        case MYSQL_TYPE_SET: {
            const uint64_t bits = field ? ReadLittleEndian64(static_cast<int>(std::min<int64_t>(inField, 8)), field) : 0;
            frame.SetValue(slot.enumList, bits, CellKind::Literal);
            break;
        }
        case MYSQL_TYPE_BIT:
            OutputBitValue(frame, info, slot, field, inField);
            break;
        case MYSQL_TYPE_VARCHAR: {
            // A VARCHAR in a row of fixed length (ROW_FORMAT=FIXED): its length (one byte,
            // two above 255 bytes), then its bytes, padded to the full width.
            const int lengthBytes = width > 256 ? 2 : 1;
            if (!field || inField < lengthBytes) {
                frame.NoValue();
                break;
            }
            const int64_t length = std::min<int64_t>(static_cast<int64_t>(byte_order::LoadLe(field, lengthBytes)),
                                                     inField - lengthBytes);
            OutputStoredValue(frame, info, field + lengthBytes, length, false, BlobPreview::AlwaysText, &slot);
            break;
        }
        default:
            if (field)
                OutputStoredValue(frame, info, field, inField, false, BlobPreview::AlwaysText, &slot);
            else
                frame.NoValue();
            break;
        }
        at += width;
    }
    if (frame.KeepGoing())
        flagOnlyColumns();
    frame.End();
    decoded.result = RowDecodeResult::Ended;
    return decoded;
}
