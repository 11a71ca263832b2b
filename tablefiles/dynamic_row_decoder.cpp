#include "tablefiles/dynamic_row_decoder.h"

#include "platform/byte_order.h"
#include "tablefiles/char_padding.h"
#include "tablefiles/long_row_source.h"
#include "tablefiles/row_block.h"
#include "tablefiles/row_frame.h"
#include "tablefiles/row_layout.h"
#include "tablefiles/run_state.h"
#include "tablefiles/stored_value_output.h"
#include "tablefiles/table_definition.h"
#include "tablefiles/value_texts.h"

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

// Walks the columns of one packed row (data[0 .. size)) and hands them to the frame; at
// counts the bytes passed. Ends with the row end, or abandons the row when a field runs
// past its bytes. Only data[0 .. available) is ever read: a trial read passes fewer bytes
// than the row has, and a field that needs more than that leaves the answer undecided.
// With a source the row is not in memory (row is null): its bytes are read from the source
// as the walk needs them, and a long BLOB value is handed on in chunks.
static RowDecodeResult WalkPackedRow(CRowFrame &frame, const CColumnLayout &layout, const unsigned char *row,
                                     int64_t size, int64_t available, int64_t dataFileSize, int64_t &at,
                                     CLongRowSource *source = nullptr)
{
    const std::vector<MYICOLUMNINFO> &entries = layout.entries;
    const MYIBASEINFO &base = layout.base;
    const bool byDefinition = layout.fromDefinition;
    // Bytes [pos, pos + n) of the row; only asked for once reaches() has allowed them.
    auto bytesAt = [&](int64_t pos, int64_t n) -> const unsigned char * {
        return source ? source->Bytes(pos, n) : row + pos;
    };
    const CTableDefinition &definition = frame.Definition();
    thread_local std::vector<CColumnSlot> columnSlots;
    DeriveColumnSlots(definition, 0, columnSlots);
    const int flagBytes = FlagBytes(definition, 0);
    available = std::clamp<int64_t>(available, 0, size);

    // Whether the row's first end bytes can be read; when not, the row is given up, or,
    // when the row has those bytes but they are not at hand, left undecided.
    bool pastAvailable = false;
    auto reaches = [&](int64_t end) -> bool {
        if (end > size)
            return false;
        if (end > available) {
            pastAvailable = true;
            return false;
        }
        return true;
    };
    auto giveUp = [&]() -> RowDecodeResult {
        frame.Abandon();
        return pastAvailable ? RowDecodeResult::Undecided : RowDecodeResult::GivenUp;
    };

    // Pack flags: one per entry that is not normal, varchar or check, in entry order.
    const int64_t packBytes = base.packBits;
    if (!reaches(packBytes))
        return giveUp();
    std::string packCopy;
    const unsigned char *packFlags = row;
    if (source) {
        packCopy.assign(reinterpret_cast<const char *>(bytesAt(0, packBytes)), static_cast<size_t>(packBytes));
        packFlags = reinterpret_cast<const unsigned char *>(packCopy.data());
    }
    int flagIndex = 0;
    auto nextFlag = [&]() -> bool {
        const int i = flagIndex++;
        return i / 8 < packBytes && (packFlags[i / 8] >> (i % 8)) & 1;
    };
    at = packBytes;

    // The null-flag bytes are entry 0 only when the table has nullable columns (or BIT
    // columns with leftover bits): a table without them has no such bytes, and its entry 0
    // is its first column.
    const size_t fields = std::min<size_t>(base.fields, entries.size());
    size_t e = 0;
    if (flagBytes > 0 && fields > 0) {
        const int64_t width = entries[0].length;
        if (!reaches(at + width))
            return giveUp();
        const int flagBytes = static_cast<int>(std::min<int64_t>(width, 520));
        frame.SetNullFlags(bytesAt(at, flagBytes), flagBytes);
        at += width;
        e = 1;
    }

    std::string unpacked;
    size_t columnIndex = 0;
    for (auto column = definition.m_columns.begin(); column != definition.m_columns.end();
         ++column, ++columnIndex) {
        if (!frame.KeepGoing()) {
            frame.Abandon();
            return RowDecodeResult::GivenUp;
        }
        const COLUMNINFO &info = *column;
        const CColumnSlot &slot = columnSlots[columnIndex];
        const bool isNull = slot.nullBit >= 0 && frame.NullFlag(slot.nullBit);
        if (info.nType == MYSQL_TYPE_BIT && BitFieldBytes(info) == 0) {
            // Kept in the flag bytes alone: no layout entry, no field.
            if (isNull)
                frame.Null("null");
            else
                OutputBitValue(frame, info, slot, nullptr, 0);
            continue;
        }
        if (e >= fields)
            break;
        const MYICOLUMNINFO &entry = entries[e++];
        const int64_t width = entry.length;

        const unsigned char *value = nullptr;
        int64_t valueSize = 0;
        bool packedChar = false;
        bool zeroValue = false;
        bool longValue = false;
        auto take = [&](int64_t n) -> bool {
            if (n < 0 || !reaches(at + n))
                return false;
            value = bytesAt(at, n);
            valueSize = n;
            at += n;
            return true;
        };

        bool ok = true;
        switch (entry.type) {
        case MYI_FIELD_VARCHAR: {
            // One length byte when the column holds at most 255 bytes; otherwise a byte
            // below 255 is the length, and 255 announces two big-endian length bytes.
            if (!reaches(at + 1)) {
                ok = false;
                break;
            }
            int64_t length = bytesAt(at, 1)[0];
            int64_t lengthBytes = 1;
            if (width - 1 > 255 && length == 255) {
                if (!reaches(at + 3)) {
                    ok = false;
                    break;
                }
                const unsigned char *b = bytesAt(at, 3);
                length = static_cast<int64_t>(byte_order::LoadBe(b + 1, 2));
                lengthBytes = 3;
            }
            at += lengthBytes;
            ok = take(length);
            break;
        }
        case MYI_FIELD_SKIP_ENDSPACE:
        case MYI_FIELD_SKIP_PRESPACE: {
            if (!nextFlag()) {
                ok = take(width);
                if (ok && entry.type == MYI_FIELD_SKIP_ENDSPACE && TrailingSpaceBytesArePadding(info.nCharset) &&
                    (info.nType == MYSQL_TYPE_STRING || info.nType == MYSQL_TYPE_VAR_STRING)) {
                    // Stored at full width: the trailing spaces are the column's padding.
                    while (valueSize > 0 && value[valueSize - 1] == ' ')
                        --valueSize;
                    packedChar = true;
                }
                break;
            }
            if (!reaches(at + 1)) {
                ok = false;
                break;
            }
            int64_t length = bytesAt(at, 1)[0];
            int64_t lengthBytes = 1;
            if (width > 255 && (length & 0x80)) {
                if (!reaches(at + 2)) {
                    ok = false;
                    break;
                }
                length = (length & 0x7F) + 128 * int64_t(bytesAt(at, 2)[1]);
                lengthBytes = 2;
            }
            if (length > width) {
                ok = false;
                break;
            }
            at += lengthBytes;
            if (!take(length)) {
                ok = false;
                break;
            }
            // Put back the spaces the packing left out, so the value reads as stored. A
            // character column's trailing spaces are its padding and stay out; a binary
            // column's are data (its padding is zero bytes) and go back in, and so are the
            // space bytes of a two-byte character set (ucs2 pads with 00 20 pairs, and the
            // packing cut the last 20 off a pair).
            if ((info.nType == MYSQL_TYPE_STRING || info.nType == MYSQL_TYPE_VAR_STRING) &&
                TrailingSpaceBytesArePadding(info.nCharset)) {
                packedChar = true; // the stored text is the value; trailing spaces are padding
            } else {
                unpacked.assign(static_cast<size_t>(width - length), ' ');
                if (entry.type == MYI_FIELD_SKIP_PRESPACE)
                    unpacked.append(reinterpret_cast<const char *>(value), static_cast<size_t>(length));
                else
                    unpacked.insert(0, reinterpret_cast<const char *>(value), static_cast<size_t>(length));
                value = reinterpret_cast<const unsigned char *>(unpacked.data());
                valueSize = width;
            }
            break;
        }
        case MYI_FIELD_SKIP_ZERO:
            if (nextFlag())
                zeroValue = true;
            else
                ok = take(width);
            break;
        case MYI_FIELD_BLOB: {
            if (nextFlag()) {
                zeroValue = true; // an empty BLOB
                break;
            }
            const int lengthBytes = static_cast<int>(width) - 8;
            if (lengthBytes < 1 || lengthBytes > 4 || !reaches(at + lengthBytes)) {
                ok = false;
                break;
            }
            const int64_t length = ReadLittleEndianInt(lengthBytes, bytesAt(at, lengthBytes));
            if (length > dataFileSize) {
                // A length no data file of this size can hold.
                frame.NoValue("BLOB");
                frame.Abandon();
                return RowDecodeResult::GivenUp;
            }
            at += lengthBytes;
            if (source && length > kLongValueChunk) {
                // Left in the file and handed on in chunks below.
                ok = reaches(at + length);
                if (ok) {
                    value = nullptr;
                    valueSize = length;
                    at += length;
                    longValue = true;
                }
                break;
            }
            ok = take(length);
            break;
        }
        default: // normal, check, and any type this layout does not know: the full width
            ok = take(width);
            break;
        }
        if (!ok) {
            // The field runs past its row: the row is damaged and is not written.
            return giveUp();
        }

        if (isNull) {
            frame.Null("null");
            continue;
        }
        if (longValue) {
            if (!OutputLongStoredValue(frame, info, *source, at - valueSize, valueSize)) {
                frame.Abandon();
                return RowDecodeResult::GivenUp;
            }
            continue;
        }
        bool goOn;
        // Rows read by the definition alone show a TEXT/BLOB (252) whole, as they do a
        // TINYTEXT; the longer types show their size above 255 bytes.
        const BlobPreview preview = byDefinition && info.nType == MYSQL_TYPE_BLOB ? BlobPreview::AlwaysText
                                                                                   : BlobPreview::SizeTextAbove255;
        if (zeroValue)
            goOn = OutputZeroValue(frame, info, width, &slot);
        else
            goOn = OutputStoredValue(frame, info, value, valueSize, packedChar, preview, &slot);
        if (!goOn)
            break;
    }
    frame.End();
    return RowDecodeResult::Ended;
}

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

CDecodedRow DecodeDynamicRow(const CRowDecodeContext &context, const CColumnLayout &layout, CDataWindow &window,
                             int64_t filePosition, int64_t windowOffset, int headerLength, int blockLength)
{
    CDecodedRow decoded;
    CRowFrame frame(context);
    if (!frame.MayStart())
        return decoded;
    frame.Begin(filePosition);

    const int64_t dataFileSize = context.dataFileSize;
    const int64_t rowPosition = filePosition + headerLength;
    int64_t at = 0; // bytes of the row passed so far
    decoded.result = RowDecodeResult::GivenUp;
    try {
        PackedRow row;
        const int64_t rowOffset = windowOffset + headerLength;
        const int64_t size = std::max<int64_t>(0, std::min<int64_t>(std::max(0, blockLength), dataFileSize - rowPosition));
        const bool inWindow = rowOffset >= 0 && rowOffset + size <= window.valid();
        if (!inWindow && size > kLongRowBytes && window.file() != nullptr) {
            // Too long to be read whole: read as the walk goes, long values in chunks.
            CLongRowSource source(*window.file(), {CRowPiece{rowPosition, size}});
            decoded.result = WalkLongRow(frame, context, layout, source, at);
        } else if (LoadRow(window, rowPosition, rowOffset, std::max(0, blockLength), dataFileSize, row))
            decoded.result = WalkPackedRow(frame, layout, row.data, row.size, row.size, dataFileSize, at);
        else
            frame.Abandon();
    } catch (...) {
        frame.Abandon();
        decoded.result = RowDecodeResult::GivenUp;
    }
    decoded.length = headerLength + at;
    return decoded;
}

CDecodedRow DecodePackedRow(const CRowDecodeContext &context, const CColumnLayout &layout, const unsigned char *row,
                            int64_t size, int64_t filePosition)
{
    CDecodedRow decoded;
    CRowFrame frame(context);
    if (!frame.MayStart())
        return decoded;
    frame.Begin(filePosition);
    int64_t at = 0;
    try {
        decoded.result = WalkPackedRow(frame, layout, row, size, size, context.dataFileSize, at);
    } catch (...) {
        frame.Abandon();
        decoded.result = RowDecodeResult::GivenUp;
    }
    decoded.length = at;
    return decoded;
}

CDecodedRow DecodeLongPackedRow(const CRowDecodeContext &context, const CColumnLayout &layout, CLongRowSource &source,
                                int64_t filePosition)
{
    CDecodedRow decoded;
    CRowFrame frame(context);
    if (!frame.MayStart())
        return decoded;
    frame.Begin(filePosition);
    int64_t at = 0;
    try {
        decoded.result = WalkLongRow(frame, context, layout, source, at);
    } catch (...) {
        frame.Abandon();
        decoded.result = RowDecodeResult::GivenUp;
    }
    decoded.length = at;
    return decoded;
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
