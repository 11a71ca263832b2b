#include "tablefiles/decode/stored_value_output.h"

#include "tablefiles/datafile/long_row_source.h"
#include "tablefiles/definition/frm_data_types.h"
#include "tablefiles/values/char_padding.h"
#include "tablefiles/values/compressed_value.h"
#include "tablefiles/values/fixed_binary_value.h"
#include "tablefiles/values/mysql_json_text.h"
#include "tablefiles/values/value_texts.h"

#include <algorithm>
#include <charconv>
#include <functional>
#include <stdexcept>
#include <vector>
#include <string_view>

void OutputBitValue(CRowFrame &frame, const COLUMNINFO &column, const CColumnSlot &slot, const unsigned char *field,
                    int64_t size)
{
    const int fieldBytes = static_cast<int>(std::min<int64_t>(std::max<int64_t>(size, 0), BitFieldBytes(column)));
    const uint64_t value = ReadBitValue(slot, frame.FlagData(), frame.FlagCount(), field, fieldBytes);
    const int n = std::clamp(BitValueBytes(column), 1, 8);
    char saved[8];
    for (int i = 0; i < n; ++i)
        saved[i] = static_cast<char>((value >> (8 * (n - 1 - i))) & 0xFF);
    char shown[24];
    const auto end = std::to_chars(shown, shown + sizeof shown, value).ptr;
    frame.Value(std::string_view(saved, static_cast<size_t>(n)), std::string_view(shown, static_cast<size_t>(end - shown)),
                CellKind::Binary);
}

void OutputFixedBinaryValue(CRowFrame &frame, const COLUMNINFO &column, const unsigned char *p, int64_t size)
{
    const int width = FixedBinaryWidth(column.nFixedBinary);
    unsigned char stored[kFixedBinaryMaxWidth] = {};
    if (p && size > 0)
        std::copy_n(p, std::min<int64_t>(size, width), stored);
    unsigned char value[kFixedBinaryMaxWidth] = {};
    FixedBinaryLoadForm(column.nFixedBinary, stored, value);
    const std::string shown = FixedBinaryText(column.nFixedBinary, value);
    frame.Value(std::string_view(reinterpret_cast<const char *>(value), static_cast<size_t>(width)), shown,
                CellKind::Binary);
}

void OutputRawValue(CRowFrame &frame, const unsigned char *p, int64_t size)
{
    const std::string_view bytes(reinterpret_cast<const char *>(p), static_cast<size_t>(std::max<int64_t>(0, size)));
    frame.Value(bytes, PreviewStringBytes(p, size, size), CellKind::Binary);
}

CellKind StringKind(const COLUMNINFO &column, CellKind otherwise)
{
    // GEOMETRY values are stored bytes whatever collation the file names for them.
    if (column.nType == MYSQL_TYPE_GEOMETRY)
        return otherwise;
    return AsciiReadsAsAscii(column.nCharset) ? CellKind::AsciiText : otherwise;
}

static std::string_view Bytes(const unsigned char *p, int64_t size)
{
    return std::string_view(reinterpret_cast<const char *>(p), static_cast<size_t>(std::max<int64_t>(0, size)));
}

static bool IsSizeTextBlob(int type)
{
    return type == MYSQL_TYPE_MEDIUM_BLOB || type == MYSQL_TYPE_LONG_BLOB || type == MYSQL_TYPE_BLOB;
}

// A VARCHAR, TEXT, BLOB or GEOMETRY value whose bytes are the value itself.
static void OutputStringValue(CRowFrame &frame, const COLUMNINFO &column, const unsigned char *p, int64_t size,
                              BlobPreview blobPreview)
{
    if (column.nType == MYSQL_TYPE_VARCHAR || column.nType == MYSQL_TYPE_TINY_BLOB) {
        frame.Value(Bytes(p, size), PreviewStringBytes(p, size, size),
                    StringKind(column, column.nType == MYSQL_TYPE_VARCHAR ? CellKind::Text : CellKind::Binary));
    } else if (size > 255 && blobPreview == BlobPreview::SizeTextAbove255) {
        std::string &sizeText = frame.Scratch();
        FormatBlobSize(sizeText, static_cast<double>(size));
        frame.Value(Bytes(p, size), sizeText, StringKind(column, CellKind::Binary));
    } else {
        frame.Value(Bytes(p, size), PreviewStringBytes(p, size, size), StringKind(column, CellKind::Binary));
    }
}

// The longest text a preview cell shows of a JSON document.
static constexpr size_t kJsonShownBytes = static_cast<size_t>(kLongValueChunk);

// A JSON value that is not sound binary JSON (damaged): NULL, and JSON null in a NOT NULL
// column, which would refuse NULL and with it the whole row.
static void OutputUnreadableJson(CRowFrame &frame, const COLUMNINFO &column)
{
    if (column.nKeyFlag == 0)
        frame.Null("NULL");
    else
        frame.Value("null", CellKind::Utf8Text);
}

// The JSON text of a MySQL JSON column's binary value p[0 .. size), for the preview and
// the saves alike; the column is recreated as json. Long values come here read whole: a
// document converts only whole.
static void OutputJsonValue(CRowFrame &frame, const COLUMNINFO &column, const unsigned char *p, int64_t size)
{
    // A trial read only asks whether the row reads to its end.
    if (!frame.HasSink())
        return;
    // A long document's text is let go with it; a short one reuses the thread's scratch.
    std::string longText;
    std::string &text = size > kLongValueChunk ? longText : frame.Scratch();
    if (!AppendMySqlJsonText(text, p, size)) {
        OutputUnreadableJson(frame, column);
        return;
    }
    const std::string_view shown = std::string_view(text).substr(0, kJsonShownBytes);
    if (text.size() <= static_cast<size_t>(kLongValueChunk)) {
        frame.Value(text, shown, CellKind::Utf8Text);
        return;
    }
    // A long text goes on in chunks, as a long BLOB does, so a data line never holds it
    // escaped whole.
    frame.BeginValue(shown, CellKind::Utf8Text);
    if (frame.WantsValueBytes()) {
        const size_t chunk = static_cast<size_t>(kLongValueChunk);
        for (size_t at = 0; at < text.size(); at += chunk)
            frame.ValuePart(std::string_view(text).substr(at, chunk));
    }
    frame.EndValue();
}

// The bytes a compressed value inflates to, when it is held whole; it lives as long as the
// thread, so its capacity is reused from value to value.
static std::string &InflatedScratch()
{
    thread_local std::string inflated;
    inflated.clear();
    return inflated;
}

using StreamReader = std::function<const unsigned char *(int64_t at, int64_t n)>;

// A compressed value too long to be held whole once inflated: inflated once to find out
// whether the stream is sound (a damaged one must not leave half a value written), then
// once more, handed on in pieces. With mayStop the preview's Stop is checked between
// pieces, and false means it came (the row is then to be abandoned).
static bool OutputInflatedLongValue(CRowFrame &frame, const COLUMNINFO &column, const CCompressedHeader &header,
                                    int64_t streamSize, const StreamReader &read, bool mayStop)
{
    // A trial read only asks whether the row reads to its end, which a damaged stream does
    // not change: the value need not be inflated for it.
    if (!frame.HasSink())
        return true;
    const int64_t maximum = CompressedColumnMaximum(column);
    std::string first;
    int64_t total = 0;
    const InflateResult check = InflateStream(header, streamSize, maximum, read, [&](std::string_view part) {
        if (first.size() < static_cast<size_t>(kLongValueChunk))
            first.append(part.substr(0, static_cast<size_t>(kLongValueChunk) - first.size()));
        total += static_cast<int64_t>(part.size());
        return !mayStop || frame.KeepGoing();
    });
    if (check == InflateResult::Stopped)
        return false;
    if (check == InflateResult::Damaged) {
        frame.NoValue();
        return true;
    }
    std::string shown;
    if (IsSizeTextBlob(column.nType))
        FormatBlobSize(shown, static_cast<double>(total));
    else
        shown.assign(PreviewStringBytes(reinterpret_cast<const unsigned char *>(first.data()),
                                        static_cast<int64_t>(first.size()), static_cast<int64_t>(first.size())));
    const CellKind kind = StringKind(column, column.nType == MYSQL_TYPE_VARCHAR ? CellKind::Text : CellKind::Binary);
    frame.BeginValue(shown, kind);
    if (frame.WantsValueBytes()) {
        const InflateResult result = InflateStream(header, streamSize, maximum, read, [&](std::string_view part) {
            if (mayStop && !frame.KeepGoing())
                return false;
            frame.ValuePart(part);
            return true;
        });
        if (result == InflateResult::Stopped)
            return false;
        if (result != InflateResult::Ended)
            throw std::runtime_error("the compressed value changed while it was read");
    }
    frame.EndValue();
    return true;
}

// A value of a COMPRESSED column from its stored bytes p[0 .. size): the plain bytes after
// the header, or the stream inflated. A stream that does not inflate within the column's
// maximum is a damaged value: no value.
static bool OutputCompressedValue(CRowFrame &frame, const COLUMNINFO &column, const unsigned char *p, int64_t size,
                                  BlobPreview blobPreview)
{
    if (size == 0) {
        OutputStringValue(frame, column, p, size, blobPreview);
        return true;
    }
    const CCompressedHeader header = ReadCompressedHeader(p, size);
    if (header.form == CCompressedHeader::Form::Plain) {
        OutputStringValue(frame, column, p + header.headerBytes, size - header.headerBytes, blobPreview);
        return true;
    }
    if (header.form == CCompressedHeader::Form::Damaged) {
        frame.NoValue();
        return true;
    }
    const unsigned char *stream = p + header.headerBytes;
    const int64_t streamSize = size - header.headerBytes;
    const StreamReader read = [stream](int64_t at, int64_t) { return stream + at; };
    if (header.originalLength > kLongRowBytes)
        return OutputInflatedLongValue(frame, column, header, streamSize, read, false);
    std::string &value = InflatedScratch();
    const InflateResult result =
        InflateStream(header, streamSize, CompressedColumnMaximum(column), read, [&value](std::string_view part) {
            value.append(part);
            return true;
        });
    if (result != InflateResult::Ended) {
        frame.NoValue();
        return true;
    }
    OutputStringValue(frame, column, reinterpret_cast<const unsigned char *>(value.data()),
                      static_cast<int64_t>(value.size()), blobPreview);
    return true;
}

bool OutputStoredValue(CRowFrame &frame, const COLUMNINFO &column, const unsigned char *p, int64_t size,
                       bool packedChar, BlobPreview blobPreview, const CColumnSlot *slot)
{
    if (size < 0)
        size = 0;
    if (column.nFixedBinary != FixedBinaryNone) {
        OutputFixedBinaryValue(frame, column, p, size);
        return true;
    }
    if (!IsKnownType(column.nType)) {
        OutputRawValue(frame, p, size);
        return true;
    }
    switch (column.nType) {
    case MYSQL_TYPE_BIT: {
        static const CColumnSlot noSlot;
        OutputBitValue(frame, column, slot ? *slot : noSlot, p, size);
        return true;
    }
    case MYSQL_TYPE_STRING:
    case MYSQL_TYPE_VAR_STRING: {
        // Saved: every stored byte but the trailing spaces, which are the column's padding
        // (a packed row drops them itself); a binary column pads with zero bytes, so its
        // trailing spaces are data and stay, and a two-byte character set's space is two
        // bytes (a lone 0x20 byte there belongs to a character). Shown: up to the first zero
        // byte, at most the column's length; an unpacked field that shows nothing reads "null".
        std::string_view saved = Bytes(p, size);
        if (CharPaddingIsSpaceBytes(column.nCharset)) {
            saved = WithoutTrailingSpaces(saved);
            size = int64_t(saved.size());
        } else {
            saved = WithoutTrailingWideSpaces(saved, column.nCharset);
        }
        std::string_view shown = PreviewStringBytes(p, size, std::max<int64_t>(column.nLength, size));
        if (shown.empty() && !packedChar)
            shown = "null";
        frame.Value(saved, shown, StringKind(column, CellKind::Text));
        return true;
    }
    case MYSQL_TYPE_JSON:
        OutputJsonValue(frame, column, p, size);
        return true;
    case MYSQL_TYPE_VARCHAR:
    case MYSQL_TYPE_TINY_BLOB:
    case MYSQL_TYPE_MEDIUM_BLOB:
    case MYSQL_TYPE_LONG_BLOB:
    case MYSQL_TYPE_BLOB:
    case MYSQL_TYPE_GEOMETRY:
        if (column.bCompressed)
            return OutputCompressedValue(frame, column, p, size, blobPreview);
        OutputStringValue(frame, column, p, size, blobPreview);
        return true;
    case MYSQL_TYPE_ENUM: {
        const uint64_t index = ReadLittleEndian64(static_cast<int>(std::min<int64_t>(size, 4)), p);
        if (slot)
            return frame.EnumValue(slot->enumList, index) != CRowFrame::EnumSetResult::EndWalk;
        return frame.EnumColumn(index) != CRowFrame::EnumSetResult::EndWalk;
    }
    case MYSQL_TYPE_SET: {
        const uint64_t bits = ReadLittleEndian64(static_cast<int>(std::min<int64_t>(size, 8)), p);
        if (slot) {
            frame.SetValue(slot->enumList, bits, CellKind::Text);
            return true;
        }
        return frame.SetColumn(bits, CellKind::Text) != CRowFrame::EnumSetResult::EndWalk;
    }
    default: {
        std::string &text = frame.Scratch();
        if (size > 0 && AppendScalarText(text, column, p, size))
            frame.Value(text, CellKind::Rendered);
        else if (column.nType == MYSQL_TYPE_DECIMAL)
            frame.Null("NULL"); // bytes that are no number: nothing to keep in a DECIMAL
        else
            frame.NoValue();
        return true;
    }
    }
}

bool OutputZeroValue(CRowFrame &frame, const COLUMNINFO &column, int64_t width, const CColumnSlot *slot)
{
    // A fixed-binary value of zero bytes ("::", the nil UUID) is packed as a zero number is:
    // it stands for the field's width of zero bytes, not for an empty string.
    if (column.nFixedBinary != FixedBinaryNone) {
        OutputFixedBinaryValue(frame, column, nullptr, 0);
        return true;
    }
    switch (column.nType) {
    case MYSQL_TYPE_JSON:
        // A JSON value without bytes reads as JSON null.
        OutputJsonValue(frame, column, nullptr, 0);
        return true;
    case MYSQL_TYPE_STRING:
    case MYSQL_TYPE_VAR_STRING:
    case MYSQL_TYPE_VARCHAR:
    case MYSQL_TYPE_TINY_BLOB:
    case MYSQL_TYPE_MEDIUM_BLOB:
    case MYSQL_TYPE_LONG_BLOB:
    case MYSQL_TYPE_BLOB:
    case MYSQL_TYPE_GEOMETRY:
        // An empty string or BLOB.
        frame.Value(std::string_view(), std::string_view(), column.nType == MYSQL_TYPE_STRING || column.nType == MYSQL_TYPE_VARCHAR || column.nType == MYSQL_TYPE_VAR_STRING ? CellKind::Text : CellKind::Binary);
        return true;
    default: {
        static const unsigned char zeros[64] = {};
        const int64_t n = std::min<int64_t>(std::max<int64_t>(width, ScalarValueSize(column)), sizeof zeros);
        return OutputStoredValue(frame, column, zeros, n, true, BlobPreview::AlwaysText, slot);
    }
    }
}

static bool OutputLongPlainValue(CRowFrame &frame, const COLUMNINFO &column, CLongRowSource &source, int64_t at,
                                 int64_t size);

// A JSON value too long to be read with its row: read whole (in chunks, with the preview's
// Stop checked between them) and converted as any other.
static bool OutputLongJsonValue(CRowFrame &frame, const COLUMNINFO &column, CLongRowSource &source, int64_t at,
                                int64_t size)
{
    if (!frame.HasSink())
        return true;
    if (size > kMySqlJsonMaxBytes) {
        // Longer than any value MySQL can hold: damage, not a document.
        OutputUnreadableJson(frame, column);
        return true;
    }
    std::vector<unsigned char> value(static_cast<size_t>(size));
    for (int64_t done = 0; done < size;) {
        if (!frame.KeepGoing())
            return false;
        const int64_t n = std::min(size - done, kLongValueChunk);
        if (!source.Read(at + done, n, value.data() + done))
            throw std::runtime_error("the data file does not hold the value");
        done += n;
    }
    OutputJsonValue(frame, column, value.data(), size);
    return true;
}

bool OutputLongStoredValue(CRowFrame &frame, const COLUMNINFO &column, CLongRowSource &source, int64_t at,
                           int64_t size)
{
    if (column.nType == MYSQL_TYPE_JSON)
        return OutputLongJsonValue(frame, column, source, at, size);
    if (!column.bCompressed || size <= 0)
        return OutputLongPlainValue(frame, column, source, at, size);
    // A compressed value: its header first, then the plain bytes or the stream after it.
    unsigned char head[5];
    const int64_t headSize = std::min<int64_t>(size, sizeof head);
    if (!source.Read(at, headSize, head))
        throw std::runtime_error("the data file does not hold the value");
    const CCompressedHeader header = ReadCompressedHeader(head, headSize);
    if (header.form == CCompressedHeader::Form::Plain)
        return OutputLongPlainValue(frame, column, source, at + header.headerBytes, size - header.headerBytes);
    if (header.form == CCompressedHeader::Form::Damaged) {
        frame.NoValue();
        return true;
    }
    const int64_t streamAt = at + header.headerBytes;
    const StreamReader read = [&source, streamAt](int64_t pos, int64_t n) { return source.Bytes(streamAt + pos, n); };
    return OutputInflatedLongValue(frame, column, header, size - header.headerBytes, read, true);
}

static bool OutputLongPlainValue(CRowFrame &frame, const COLUMNINFO &column, CLongRowSource &source, int64_t at,
                                 int64_t size)
{
    const bool blob = IsSizeTextBlob(column.nType) || column.nType == MYSQL_TYPE_TINY_BLOB;
    const bool wanted = frame.WantsValueBytes();
    std::vector<unsigned char> chunk(static_cast<size_t>(wanted || !blob ? kLongValueChunk : 0));
    // The cell's text: the size text of a long BLOB, else the value's first bytes.
    std::string shown;
    if (IsSizeTextBlob(column.nType)) {
        FormatBlobSize(shown, static_cast<double>(size));
    } else {
        const int64_t n = std::min(size, kLongValueChunk);
        if (!source.Read(at, n, chunk.data()))
            throw std::runtime_error("the data file does not hold the value");
        shown.assign(PreviewStringBytes(chunk.data(), n, n));
    }
    const CellKind kind = StringKind(column, blob ? CellKind::Binary : CellKind::Text);
    frame.BeginValue(shown, kind);
    for (int64_t done = 0; done < size;) {
        if (!frame.KeepGoing())
            return false;
        const int64_t n = std::min(size - done, kLongValueChunk);
        if (wanted) {
            if (!source.Read(at + done, n, chunk.data()))
                throw std::runtime_error("the data file does not hold the value");
            frame.ValuePart(std::string_view(reinterpret_cast<const char *>(chunk.data()), static_cast<size_t>(n)));
        }
        done += n;
    }
    frame.EndValue();
    return true;
}
