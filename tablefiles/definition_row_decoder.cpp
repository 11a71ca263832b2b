#include "tablefiles/definition_row_decoder.h"

#include "tablefiles/dynamic_row_decoder.h"
#include "tablefiles/long_row_source.h"
#include "tablefiles/row_block.h"
#include "tablefiles/row_frame.h"
#include "tablefiles/row_layout.h"
#include "tablefiles/run_state.h"
#include "tablefiles/stored_value_output.h"
#include "tablefiles/value_texts.h"

#include <algorithm>
#include <string>

namespace {

// Bytes of the ENUM and SET columns, in column order, from the value lists of the chain:
// an ENUM of up to 255 values takes one byte, more take two; a SET takes one byte per eight
// members (five to eight bytes: eight). Columns past the chain take one byte.
std::vector<int> EnumSetSizes(const CTableDefinition &definition)
{
    std::vector<int> sizes;
    const CEnumValueList *node = definition.m_pEnumLists;
    bool first = true;
    for (const COLUMNINFO &c : definition.m_columns) {
        if (c.nType != MYSQL_TYPE_ENUM && c.nType != MYSQL_TYPE_SET)
            continue;
        if (!first && node)
            node = node->m_pNext;
        first = false;
        int size = 1;
        if (node) {
            const int count = static_cast<int>(node->m_arrValues.size());
            if (c.nType == MYSQL_TYPE_ENUM)
                size = count > 255 ? 2 : 1;
            else {
                size = std::max(1, (count + 7) / 8);
                if (size > 4)
                    size = 8;
            }
        }
        sizes.push_back(size);
    }
    return sizes;
}

int BlobLengthBytes(int type)
{
    switch (type) {
    case MYSQL_TYPE_TINY_BLOB: return 1;
    case MYSQL_TYPE_BLOB: return 2;
    case MYSQL_TYPE_MEDIUM_BLOB: return 3;
    case MYSQL_TYPE_LONG_BLOB:
    case MYSQL_TYPE_GEOMETRY:
    case MYSQL_TYPE_JSON: return 4;
    default: return 0;
    }
}

// Reads count bytes at a file position: from the window when they are in it, else from the
// file. Null past the end of the file.
const unsigned char *Fetch(const CDataWindow &window, int64_t position, int64_t count, std::string &scratch)
{
    if (count < 0 || position < 0 || position > window.fileSize() || count > window.fileSize() - position)
        return nullptr;
    static const unsigned char none = 0;
    if (count == 0)
        return &none;
    const int64_t o = position - window.start();
    if (o >= 0 && o + count <= window.valid())
        return window.data() + o;
    if (!window.CopyBytes(position, count, scratch))
        return nullptr;
    return reinterpret_cast<const unsigned char *>(scratch.data());
}

} // namespace

int DefinitionFieldSize(const COLUMNINFO &column, int enumSetBytes)
{
    switch (column.nType) {
    case MYSQL_TYPE_TINY: return 1;
    case MYSQL_TYPE_SHORT: return 2;
    case MYSQL_TYPE_LONG: return 4;
    case MYSQL_TYPE_INT24: return 3;
    case MYSQL_TYPE_YEAR: return 1;
    case MYSQL_TYPE_TIME:
    case MYSQL_TYPE_DATETIME:
    case MYSQL_TYPE_TIMESTAMP:
    case MYSQL_TYPE_TIME2:
    case MYSQL_TYPE_DATETIME2:
    case MYSQL_TYPE_TIMESTAMP2: return TemporalStoredSize(column.nType, TemporalFractionDigits(column));
    case MYSQL_TYPE_BIT: return BitFieldBytes(column);
    case MYSQL_TYPE_LONGLONG: return 8;
    case MYSQL_TYPE_FLOAT: return 4;
    case MYSQL_TYPE_DOUBLE: return 8;
    case MYSQL_TYPE_NEWDATE: return 3;
    case MYSQL_TYPE_NEWDECIMAL: return std::max(0, DecimalBinarySize(column.nLength));
    case MYSQL_TYPE_STRING: return std::max(0, column.nLength);
    case MYSQL_TYPE_DECIMAL: return std::max(0, OldDecimalWidth(column));
    case MYSQL_TYPE_ENUM:
    case MYSQL_TYPE_SET: return enumSetBytes;
    default:
        // A type this program does not know: its .frm length is the best guess of its width.
        return IsKnownType(column.nType) ? 0 : std::max(0, column.nLength);
    }
}

std::vector<MYICOLUMNINFO> DeriveDynamicLayout(const CTableDefinition &definition, int &packBytes)
{
    std::vector<MYICOLUMNINFO> entries;
    const int flagBytes = FlagBytes(definition, 0);
    if (flagBytes > 0) {
        MYICOLUMNINFO e;
        e.type = MYI_FIELD_NORMAL;
        e.length = static_cast<uint16_t>(std::min(65535, flagBytes));
        entries.push_back(e);
    }
    const std::vector<int> enumSet = EnumSetSizes(definition);
    size_t enumSetIndex = 0;
    int flagged = 0;
    for (const COLUMNINFO &c : definition.m_columns) {
        MYICOLUMNINFO e;
        int width = 0;
        const int t = c.nType;
        if (t == MYSQL_TYPE_BIT && BitFieldBytes(c) == 0)
            continue; // kept in the flag bytes alone
        if (BlobLengthBytes(t)) {
            e.type = MYI_FIELD_BLOB;
            width = BlobLengthBytes(t) + 8;
        } else if (t == MYSQL_TYPE_VARCHAR) {
            e.type = MYI_FIELD_VARCHAR;
            width = c.nLength + (c.nLength > 255 ? 2 : 1);
        } else if (t == MYSQL_TYPE_ENUM || t == MYSQL_TYPE_SET) {
            // An empty SET is left out like a zero number; an ENUM is always stored.
            e.type = t == MYSQL_TYPE_SET ? MYI_FIELD_SKIP_ZERO : MYI_FIELD_NORMAL;
            width = enumSetIndex < enumSet.size() ? enumSet[enumSetIndex] : 1;
            ++enumSetIndex;
        } else if (t == MYSQL_TYPE_TIMESTAMP) {
            e.type = MYI_FIELD_NORMAL;
            width = DefinitionFieldSize(c, 1);
        } else if (t == MYSQL_TYPE_TIMESTAMP2) {
            // Never packed as a zero; its leading zero bytes are left out like a number's
            // leading spaces.
            width = DefinitionFieldSize(c, 1);
            e.type = width <= 3 ? MYI_FIELD_NORMAL : MYI_FIELD_SKIP_PRESPACE;
        } else if (!IsKnownType(t)) {
            e.type = MYI_FIELD_NORMAL;
            width = std::max(0, c.nLength);
        } else if (t == MYSQL_TYPE_STRING || t == MYSQL_TYPE_VAR_STRING || t == MYSQL_TYPE_NEWDECIMAL ||
                   t == MYSQL_TYPE_DECIMAL) {
            width = t == MYSQL_TYPE_NEWDECIMAL ? DecimalBinarySize(c.nLength)
                    : t == MYSQL_TYPE_DECIMAL  ? OldDecimalWidth(c)
                                               : c.nLength;
            // Short fields are stored whole; longer text drops its trailing spaces, a longer
            // number its leading ones.
            e.type = width <= 3 ? MYI_FIELD_NORMAL
                                : (t == MYSQL_TYPE_NEWDECIMAL || t == MYSQL_TYPE_DECIMAL ? MYI_FIELD_SKIP_PRESPACE
                                                                                         : MYI_FIELD_SKIP_ENDSPACE);
        } else {
            width = DefinitionFieldSize(c, 1);
            e.type = width > 0 ? MYI_FIELD_SKIP_ZERO : MYI_FIELD_NORMAL;
            if (width == 0)
                width = std::max(0, c.nLength);
        }
        e.length = static_cast<uint16_t>(std::clamp(width, 0, 65535));
        if (e.type != MYI_FIELD_NORMAL && e.type != MYI_FIELD_VARCHAR && e.type != MYI_FIELD_CHECK)
            ++flagged;
        entries.push_back(e);
    }
    packBytes = (flagged + 7) / 8;
    return entries;
}

CDecodedRow DecodeRowByDefinition(const CRowDecodeContext &context, CDataWindow &window, int64_t filePosition,
                                  int64_t windowOffset, int headerLength, int blockLength, bool staticMode)
{
    if (!staticMode) {
        // A packed row: its layout is the one a MyISAM server derives from the same column
        // list, so the dynamic decoder reads it with that layout.
        return DecodeDynamicRow(context, context.derived, window, filePosition, windowOffset, headerLength,
                                blockLength);
    }

    const CTableDefinition &definition = context.Definition();
    const int64_t dataFileSize = context.dataFileSize;
    CDecodedRow decoded;
    // A row of fixed length: the null-flag bytes (bit 0 of the first is the deleted mark;
    // the nullable columns own bits 1, 2, ...), then every column at its built-in size.
    const int64_t nullBytes = FlagBytes(definition, 1);
    thread_local std::vector<CColumnSlot> columnSlots;
    DeriveColumnSlots(definition, 1, columnSlots);
    const std::vector<int> enumSet = EnumSetSizes(definition);
    std::string scratch;
    int64_t pos = filePosition + std::max(0, headerLength);
    auto finish = [&](RowDecodeResult result) {
        decoded.result = result;
        decoded.length = pos - filePosition;
        return decoded;
    };

    const unsigned char *flags = Fetch(window, pos, nullBytes, scratch);
    if (!flags) {
        // Not even the flag bytes are left: nothing of a row is here.
        pos = dataFileSize;
        return finish(RowDecodeResult::GivenUp);
    }
    const bool deleted = (flags[0] & 1) == 0;

    CRowFrame frame(context);
    if (!deleted) {
        if (!frame.MayStart())
            return decoded;
        frame.Begin(filePosition);
        frame.SetNullFlags(flags, static_cast<int>(std::min<int64_t>(nullBytes, 520)));
    }
    pos += nullBytes;

    try {
        size_t enumSetIndex = 0;
        bool ended = false;
        size_t columnIndex = 0;
        for (const COLUMNINFO &c : definition.m_columns) {
            if (!deleted && !frame.KeepGoing())
                break;
            const CColumnSlot &slot = columnSlots[columnIndex++];
            const bool isNull = !deleted && slot.nullBit >= 0 && frame.NullFlag(slot.nullBit);
            int64_t size;
            int64_t dataOffset = 0;
            // A VARCHAR of a row of fixed length takes its whole width (one length byte, two
            // above 255 bytes); only the first L bytes after the length are its value.
            const bool varchar = c.nType == MYSQL_TYPE_VARCHAR;
            const int lengthBytes = varchar ? (c.nLength > 255 ? 2 : 1) : BlobLengthBytes(c.nType);
            int64_t unusedTail = 0;
            if (lengthBytes > 0) {
                const unsigned char *lp = Fetch(window, pos, lengthBytes, scratch);
                if (!lp) {
                    ended = true;
                    break;
                }
                const int64_t length = ReadLittleEndianInt(lengthBytes, lp);
                if (length > dataFileSize) {
                    // A length no data file of this size holds: the row ends here.
                    ended = true;
                    break;
                }
                dataOffset = lengthBytes;
                size = length;
                if (varchar) {
                    size = std::min<int64_t>(length, std::max(0, c.nLength));
                    unusedTail = std::max(0, c.nLength) - size;
                }
            } else {
                int esBytes = 1;
                if (c.nType == MYSQL_TYPE_ENUM || c.nType == MYSQL_TYPE_SET) {
                    if (enumSetIndex < enumSet.size())
                        esBytes = enumSet[enumSetIndex];
                    ++enumSetIndex;
                }
                size = DefinitionFieldSize(c, esBytes);
            }
            if (lengthBytes > 0 && size > kLongRowBytes && window.file() != nullptr) {
                // A long value is not read whole: it is handed on in chunks from the file.
                if (size > dataFileSize - (pos + dataOffset)) {
                    pos = dataFileSize;
                    ended = true;
                    break;
                }
                const int64_t at = pos + dataOffset;
                pos = at + size;
                if (deleted)
                    continue;
                if (isNull) {
                    frame.Null("NULL");
                    continue;
                }
                CLongRowSource source(*window.file(), {CRowPiece{at, size}});
                if (!OutputLongStoredValue(frame, c, source, 0, size)) {
                    frame.Abandon();
                    return finish(RowDecodeResult::GivenUp);
                }
                continue;
            }
            const unsigned char *p = Fetch(window, pos + dataOffset, size, scratch);
            if (!p) {
                // The row runs past the end of the file: it ends with what it has.
                pos = dataFileSize;
                ended = true;
                break;
            }
            pos += dataOffset + size + unusedTail;
            if (deleted)
                continue;
            if (isNull) {
                frame.Null("NULL");
                continue;
            }
            const BlobPreview preview = (c.nType == MYSQL_TYPE_MEDIUM_BLOB || c.nType == MYSQL_TYPE_LONG_BLOB ||
                                         c.nType == MYSQL_TYPE_GEOMETRY || c.nType == MYSQL_TYPE_JSON)
                                            ? BlobPreview::SizeTextAbove255
                                            : BlobPreview::AlwaysText;
            if (!OutputStoredValue(frame, c, p, size, false, preview, &slot)) {
                ended = true;
                break;
            }
        }
        (void)ended;
        if (!deleted)
            frame.End();
    } catch (...) {
        if (!deleted)
            frame.Abandon();
        return finish(RowDecodeResult::GivenUp);
    }
    return finish(RowDecodeResult::Ended);
}
