#include "tablefiles/decode/definition_row_decoder.h"

#include "tablefiles/datafile/long_row_source.h"
#include "tablefiles/datafile/data_window.h"
#include "tablefiles/decode/dynamic_row_decoder.h"
#include "tablefiles/decode/row_frame.h"
#include "tablefiles/decode/row_layout.h"
#include "tablefiles/decode/stored_value_output.h"
#include "tablefiles/values/value_texts.h"

#include <algorithm>
#include <string>

namespace {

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

namespace {

// A row of fixed length read by the definition alone: the null-flag bytes (bit 0 of the
// first is the deleted mark; the nullable columns own bits 1, 2, ...), then every column at
// its built-in size. A deleted row is passed over column by column without output.
class CFixedRowByDefinition
{
public:
    CFixedRowByDefinition(const CRowDecodeContext &context, const CDataWindow &window, int64_t rowStart)
        : m_context(context), m_definition(context.Definition()), m_window(window), m_frame(context), m_pos(rowStart)
    {
    }

    // filePosition: where the row starts (the row index; the result's length runs from it).
    CDecodedRow Decode(int64_t filePosition);

private:
    // Where a column's value lies from the current position.
    struct CColumnBytes
    {
        int lengthBytes = 0;    // VARCHAR, BLOB and TEXT: the length before the value
        int64_t size = 0;       // the value's bytes
        int64_t unusedTail = 0; // VARCHAR: the rest of its full width
    };
    // Cut: the row runs past the end of the data file. It is not a whole row: nothing of it
    // is written (a short line would load as a row the table never had).
    enum class Step { Next, EndRow, GiveUp, Cut };

    bool StartRow(int64_t filePosition, RowDecodeResult &notRead);
    bool MeasureColumn(const COLUMNINFO &column, CColumnBytes &bytes);
    Step PassLongValue(const COLUMNINFO &column, bool isNull, const CColumnBytes &bytes);
    Step PassValue(const COLUMNINFO &column, const CColumnSlot &slot, bool isNull, const CColumnBytes &bytes);
    Step PassColumn(const COLUMNINFO &column, const CColumnSlot &slot);

    const CRowDecodeContext &m_context;
    const CTableDefinition &m_definition;
    const CDataWindow &m_window;
    CRowFrame m_frame;
    int64_t m_pos;
    bool m_deleted = false;
    size_t m_enumSetIndex = 0;
    std::string m_scratch;
};

// Reads the flag bytes and starts the frame of a row that is not deleted. False when the row
// is not read: not even the flag bytes are left (GivenUp: the row reaches the end of the
// file), or the preview was stopped (NotStarted).
bool CFixedRowByDefinition::StartRow(int64_t filePosition, RowDecodeResult &notRead)
{
    const int64_t nullBytes = FlagBytes(m_definition, 1);
    const unsigned char *flags = Fetch(m_window, m_pos, nullBytes, m_scratch);
    if (!flags) {
        m_pos = m_context.dataFileSize;
        notRead = RowDecodeResult::GivenUp;
        return false;
    }
    m_deleted = (flags[0] & 1) == 0;
    if (!m_deleted) {
        if (!m_frame.MayStart()) {
            notRead = RowDecodeResult::NotStarted;
            return false;
        }
        m_frame.Begin(filePosition);
        m_frame.SetNullFlags(flags, static_cast<int>(std::min<int64_t>(nullBytes, 520)));
    }
    m_pos += nullBytes;
    return true;
}

// False when the column's length cannot be read, or is one no data file of this size holds:
// the row ends there.
bool CFixedRowByDefinition::MeasureColumn(const COLUMNINFO &column, CColumnBytes &bytes)
{
    // A VARCHAR of a row of fixed length takes its whole width (one length byte, two above
    // 255 bytes); only the first L bytes after the length are its value.
    const bool varchar = column.nType == MYSQL_TYPE_VARCHAR;
    bytes.lengthBytes = varchar ? (column.nLength > 255 ? 2 : 1) : BlobLengthBytes(column.nType);
    if (bytes.lengthBytes == 0) {
        int enumSetBytes = 1;
        if (column.nType == MYSQL_TYPE_ENUM || column.nType == MYSQL_TYPE_SET) {
            const std::vector<int> &sizes = m_context.enumSetBytes;
            if (m_enumSetIndex < sizes.size())
                enumSetBytes = sizes[m_enumSetIndex];
            ++m_enumSetIndex;
        }
        bytes.size = DefinitionFieldSize(column, enumSetBytes);
        return true;
    }
    const unsigned char *lengthAt = Fetch(m_window, m_pos, bytes.lengthBytes, m_scratch);
    if (!lengthAt)
        return false;
    const int64_t length = ReadLittleEndianInt(bytes.lengthBytes, lengthAt);
    if (varchar) {
        // The field's width is fixed whatever its length bytes say: a deleted row holds the
        // link to the next deleted one there, and a damaged length bounds only the value.
        bytes.size = std::min<int64_t>(length, std::max(0, column.nLength));
        bytes.unusedTail = std::max(0, column.nLength) - bytes.size;
        return true;
    }
    if (length > m_context.dataFileSize)
        return false;
    bytes.size = length;
    return true;
}

// A long value is not read whole: it is handed on in chunks from the file.
CFixedRowByDefinition::Step CFixedRowByDefinition::PassLongValue(const COLUMNINFO &column, bool isNull,
                                                                 const CColumnBytes &bytes)
{
    const int64_t at = m_pos + bytes.lengthBytes;
    if (bytes.size > m_context.dataFileSize - at) {
        m_pos = m_context.dataFileSize;
        return Step::Cut;
    }
    m_pos = at + bytes.size;
    if (m_deleted)
        return Step::Next;
    if (isNull) {
        m_frame.Null("NULL");
        return Step::Next;
    }
    CLongRowSource source(*m_window.file(), {CRowPiece{at, bytes.size}});
    return OutputLongStoredValue(m_frame, column, source, 0, bytes.size) ? Step::Next : Step::GiveUp;
}

CFixedRowByDefinition::Step CFixedRowByDefinition::PassValue(const COLUMNINFO &column, const CColumnSlot &slot,
                                                             bool isNull, const CColumnBytes &bytes)
{
    const unsigned char *value = Fetch(m_window, m_pos + bytes.lengthBytes, bytes.size, m_scratch);
    if (!value) {
        m_pos = m_context.dataFileSize;
        return Step::Cut;
    }
    m_pos += bytes.lengthBytes + bytes.size + bytes.unusedTail;
    if (m_deleted)
        return Step::Next;
    if (isNull) {
        m_frame.Null("NULL");
        return Step::Next;
    }
    const int type = column.nType;
    const BlobPreview preview = (type == MYSQL_TYPE_MEDIUM_BLOB || type == MYSQL_TYPE_LONG_BLOB ||
                                 type == MYSQL_TYPE_GEOMETRY || type == MYSQL_TYPE_JSON)
                                    ? BlobPreview::SizeTextAbove255
                                    : BlobPreview::AlwaysText;
    return OutputStoredValue(m_frame, column, value, bytes.size, false, preview, &slot) ? Step::Next : Step::EndRow;
}

CFixedRowByDefinition::Step CFixedRowByDefinition::PassColumn(const COLUMNINFO &column, const CColumnSlot &slot)
{
    const bool isNull = !m_deleted && slot.nullBit >= 0 && m_frame.NullFlag(slot.nullBit);
    CColumnBytes bytes;
    if (!MeasureColumn(column, bytes)) {
        if (m_pos + bytes.lengthBytes > m_context.dataFileSize) {
            m_pos = m_context.dataFileSize;
            return Step::Cut;
        }
        return Step::EndRow;
    }
    if (bytes.lengthBytes > 0 && bytes.size > kLongRowBytes && m_window.file() != nullptr)
        return PassLongValue(column, isNull, bytes);
    return PassValue(column, slot, isNull, bytes);
}

CDecodedRow CFixedRowByDefinition::Decode(int64_t filePosition)
{
    CDecodedRow decoded;
    auto finish = [&](RowDecodeResult result) {
        decoded.result = result;
        decoded.length = m_pos - filePosition;
        return decoded;
    };
    RowDecodeResult notRead = RowDecodeResult::NotStarted;
    if (!StartRow(filePosition, notRead))
        return notRead == RowDecodeResult::NotStarted ? decoded : finish(notRead);

    thread_local std::vector<CColumnSlot> columnSlots;
    DeriveColumnSlots(m_definition, 1, columnSlots);
    try {
        size_t columnIndex = 0;
        for (const COLUMNINFO &column : m_definition.m_columns) {
            if (!m_deleted && !m_frame.KeepGoing())
                break;
            const Step step = PassColumn(column, columnSlots[columnIndex++]);
            if (step == Step::GiveUp || step == Step::Cut) {
                if (m_deleted)
                    return finish(RowDecodeResult::Ended);
                m_frame.Abandon();
                return finish(RowDecodeResult::GivenUp);
            }
            if (step == Step::EndRow)
                break;
        }
        if (!m_deleted)
            m_frame.End();
    } catch (...) {
        if (!m_deleted)
            m_frame.Abandon();
        return finish(RowDecodeResult::GivenUp);
    }
    return finish(RowDecodeResult::Ended);
}

} // namespace

CDecodedRow DecodeRowByDefinition(const CRowDecodeContext &context, CDataWindow &window, int64_t filePosition,
                                  int64_t windowOffset, int headerLength, int blockLength, bool staticMode)
{
    if (!staticMode) {
        // A packed row: its layout is the one a MyISAM server derives from the same column
        // list, so the dynamic decoder reads it with that layout.
        return DecodeDynamicRow(context, context.derived, window, filePosition, windowOffset, headerLength,
                                blockLength);
    }

    return CFixedRowByDefinition(context, window, filePosition + std::max(0, headerLength)).Decode(filePosition);
}
