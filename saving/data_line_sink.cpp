#include "saving/data_line_sink.h"

#include "saving/save_settings.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

CDataLineSink::CDataLineSink(COneByteFile *file) : m_pFile(file ? file : &g_fileInsertData) {}

void CDataLineSink::BeginRow(int)
{
    m_nLength = m_nLineStart;
    m_nCells = 0;
}

std::unique_ptr<CDataLineSink> CDataLineSink::KeepingFor(CDataLineSink *output)
{
    auto sink = std::make_unique<CDataLineSink>(output->m_pFile);
    sink->m_pKeepFor = output;
    return sink;
}

void CDataLineSink::ClearKept()
{
    m_nLength = 0;
    m_nLineStart = 0;
    m_nCells = 0;
    m_keptEnds.clear();
}

void CDataLineSink::PassKeptRow(size_t index)
{
    if (!m_pKeepFor || index >= m_keptEnds.size())
        return;
    const size_t start = index == 0 ? 0 : m_keptEnds[index - 1];
    m_pKeepFor->WriteLine(std::string_view(m_buffer.get() + start, m_keptEnds[index] - start));
}

void CDataLineSink::WriteLine(std::string_view line)
{
    m_llLineBytes += static_cast<long long>(line.size());
    if (m_pFile->WriteBytes(line.data(), line.size()))
        ++m_nWritten;
    else
        ++m_nLost;
}

void CDataLineSink::Grow(size_t n)
{
    const size_t capacity = std::max(2 * m_nCapacity, m_nLength + n + 256);
    std::unique_ptr<char[]> buffer(new char[capacity]);
    if (m_nLength > 0)
        std::memcpy(buffer.get(), m_buffer.get(), m_nLength);
    m_buffer = std::move(buffer);
    m_nCapacity = capacity;
}

namespace {

// The bytes a LOAD DATA field escapes, and the letter that follows the backslash.
struct EscapeTable
{
    char letter[256] = {};
    constexpr EscapeTable()
    {
        letter[static_cast<unsigned char>('\\')] = '\\';
        letter[static_cast<unsigned char>(',')] = ',';
        letter[static_cast<unsigned char>('\r')] = 'r';
        letter[static_cast<unsigned char>('\n')] = 'n';
        letter[0] = '0';
    }
};
constexpr EscapeTable kEscapes;

// 0x80 in each byte of word that is zero, nothing elsewhere (exact for every byte, unlike
// the shorter trick that can also mark a byte above a zero one).
constexpr uint64_t ZeroBytes(uint64_t word)
{
    constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7FULL;
    return ~(((word & kLow7) + kLow7) | word | kLow7);
}

// 0x80 in each of the eight bytes at p that needs an escape.
inline uint64_t EscapesIn8(const char *p)
{
    uint64_t word;
    std::memcpy(&word, p, 8);
    constexpr uint64_t kOnes = 0x0101010101010101ULL;
    return ZeroBytes(word) | ZeroBytes(word ^ (kOnes * '\\')) | ZeroBytes(word ^ (kOnes * ',')) |
           ZeroBytes(word ^ (kOnes * '\r')) | ZeroBytes(word ^ (kOnes * '\n'));
}

} // namespace

namespace {

// One byte in its escaped form at w; returns the end.
inline char *WriteEscapedByte(char *w, char c)
{
    const char letter = kEscapes.letter[static_cast<unsigned char>(c)];
    if (letter == 0) {
        *w++ = c;
    } else {
        *w++ = '\\';
        *w++ = letter;
    }
    return w;
}

#if defined(__SSE2__)
// One bit in the result for each of the sixteen bytes at p that needs an escape.
inline uint32_t EscapesIn16(const char *p)
{
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
    const __m128i a = _mm_or_si128(_mm_cmpeq_epi8(v, _mm_setzero_si128()), _mm_cmpeq_epi8(v, _mm_set1_epi8('\\')));
    const __m128i b = _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(',')), _mm_cmpeq_epi8(v, _mm_set1_epi8('\r')));
    const __m128i c = _mm_or_si128(_mm_or_si128(a, b), _mm_cmpeq_epi8(v, _mm_set1_epi8('\n')));
    return static_cast<uint32_t>(_mm_movemask_epi8(c));
}
#endif

// Room WriteEscaped needs beyond twice the length of what it escapes.
constexpr size_t kEscapeSlack = 16;
// A line longer than this goes to the file in pieces while a long value is written.
constexpr size_t kPieceBytes = 1 << 20;

// Writes the escaped form of [p, end) at w (room for twice its length plus kEscapeSlack
// is needed) and returns the end of what was written. The bytes go a word at a time: a
// word without an escape is stored whole, and in one with escapes the plain bytes between
// them are moved as whole words too (the slack takes the over-long stores), so texts with
// many line breaks do not go byte by byte.
char *WriteEscaped(char *w, const char *p, const char *const end)
{
    static_assert(std::endian::native == std::endian::little, "byte order of the escape masks");
    // A short value (most often a date or time just rendered, see WritePlain) goes byte by
    // byte.
    if (end - p < 16) {
        while (p < end)
            w = WriteEscapedByte(w, *p++);
        return w;
    }
    // The word being escaped, and zeros after it, so a move from inside it never reads
    // past the value.
    char bytes[16] = {};
#if defined(__SSE2__)
    // Sixteen bytes a step where the machine compares them at once; the same scheme as the
    // word steps below.
    char block[32] = {};
    while (end - p >= 16) {
        uint32_t mask = EscapesIn16(p);
        if (mask == 0) {
            std::memcpy(w, p, 16);
            w += 16;
            p += 16;
            continue;
        }
        std::memcpy(block, p, 16);
        int done = 0;
        while (mask != 0) {
            const int i = std::countr_zero(mask);
            std::memcpy(w, block + done, 16);
            w += i - done;
            *w++ = '\\';
            *w++ = kEscapes.letter[static_cast<unsigned char>(block[i])];
            done = i + 1;
            mask &= mask - 1;
        }
        std::memcpy(w, block + done, 16);
        w += 16 - done;
        p += 16;
    }
#endif
    while (end - p >= 8) {
        uint64_t mask = EscapesIn8(p);
        if (mask == 0) {
            std::memcpy(w, p, 8);
            w += 8;
            p += 8;
            continue;
        }
        std::memcpy(bytes, p, 8);
        int done = 0;
        while (mask != 0) {
            const int i = std::countr_zero(mask) >> 3;
            std::memcpy(w, bytes + done, 8);
            w += i - done;
            *w++ = '\\';
            *w++ = kEscapes.letter[static_cast<unsigned char>(bytes[i])];
            done = i + 1;
            mask &= mask - 1;
        }
        std::memcpy(w, bytes + done, 8);
        w += 8 - done;
        p += 8;
    }
    while (p < end)
        w = WriteEscapedByte(w, *p++);
    return w;
}

// Copies n bytes that need no escape to w; returns the end. A number was written a byte
// or two at a time just before: reading it back in wide loads while those stores are in
// flight stalls, so a short one is copied a byte at a time.
inline char *WritePlain(char *w, const char *p, size_t n)
{
    if (n <= 32) {
        for (size_t i = 0; i < n; ++i)
            w[i] = p[i];
    } else {
        std::memcpy(w, p, n);
    }
    return w + n;
}

} // namespace

void CDataLineSink::AppendEscaped(std::string &out, std::string_view value)
{
    const size_t start = out.size();
    out.resize(start + 2 * value.size() + kEscapeSlack);
    char *const w = out.data() + start;
    const char *const written = WriteEscaped(w, value.data(), value.data() + value.size());
    out.resize(start + static_cast<size_t>(written - w));
}

void CDataLineSink::Value(std::string_view saved, std::string_view, CellKind kind)
{
    // Room for the separator and the value escaped at its worst.
    char *w = Room(1 + 2 * saved.size() + kEscapeSlack);
    if (m_nCells++ > 0)
        *w++ = ',';
    // A number, date or time is the decoders' own rendering: nothing in it needs an escape,
    // and it is most cells of a numeric table.
    if (kind == CellKind::Rendered) {
        w = WritePlain(w, saved.data(), saved.size());
    } else {
        w = WriteEscaped(w, saved.data(), saved.data() + saved.size());
    }
    m_nLength = static_cast<size_t>(w - m_buffer.get());
}

void CDataLineSink::BeginValue(std::string_view, CellKind)
{
    if (m_nCells++ > 0) {
        *Room(1) = ',';
        ++m_nLength;
    }
}

void CDataLineSink::ValuePart(std::string_view part)
{
    char *w = Room(2 * part.size() + kEscapeSlack);
    w = WriteEscaped(w, part.data(), part.data() + part.size());
    m_nLength = static_cast<size_t>(w - m_buffer.get());
    // Out to the file once a few chunks have gathered: the line's memory stays bounded
    // whatever the value's length.
    if (m_nLength >= kPieceBytes && !m_pKeepFor)
        WritePiece();
}

void CDataLineSink::WritePiece()
{
    if (m_nLength == 0)
        return;
    m_llLineBytes += static_cast<long long>(m_nLength);
    if (!m_pFile->WriteBytes(m_buffer.get(), m_nLength))
        m_bLineFailed = true;
    m_bLinePartlyWritten = true;
    m_nLength = 0;
}

void CDataLineSink::Null(std::string_view)
{
    char *w = Room(3);
    if (m_nCells++ > 0)
        *w++ = ',';
    *w++ = '\\';
    *w++ = 'N';
    m_nLength = static_cast<size_t>(w - m_buffer.get());
}

void CDataLineSink::NoValue(std::string_view)
{
    if (m_nCells++ > 0) {
        *Room(1) = ',';
        ++m_nLength;
    }
}

void CDataLineSink::EndRow()
{
    char *w = Room(2);
    w[0] = '\r';
    w[1] = '\n';
    m_nLength += 2;
    if (m_pKeepFor) {
        // Kept whole until the walk hands it on; the next line follows it in the buffer.
        m_keptEnds.push_back(m_nLength);
        m_nLineStart = m_nLength;
        m_nCells = 0;
        return;
    }
    m_llLineBytes += static_cast<long long>(m_nLength);
    if (m_pFile->WriteBytes(m_buffer.get(), m_nLength) && !m_bLineFailed)
        ++m_nWritten;
    else
        ++m_nLost;
    m_nLength = 0;
    m_nCells = 0;
    m_bLinePartlyWritten = false;
    m_bLineFailed = false;
}

void CDataLineSink::AbandonRow()
{
    if (m_bLinePartlyWritten) {
        // Part of the line is in the file already and cannot be taken back: it is ended
        // there, so the lines after it stay whole, and counted as lost (the table is then
        // not reported saved).
        static const char kLineEnd[2] = {'\r', '\n'};
        m_llLineBytes += 2;
        m_pFile->WriteBytes(kLineEnd, 2);
        ++m_nLost;
    }
    m_nLength = m_nLineStart;
    m_nCells = 0;
    m_bLinePartlyWritten = false;
    m_bLineFailed = false;
}
