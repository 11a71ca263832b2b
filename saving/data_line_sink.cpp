#include "saving/data_line_sink.h"

#include "saving/save_settings.h"

#include <cstdint>
#include <cstring>

CDataLineSink::CDataLineSink(COneByteFile *file) : m_pFile(file ? file : &g_fileInsertData) {}

void CDataLineSink::BeginRow(int)
{
    m_line.clear();
    m_nCells = 0;
}

void CDataLineSink::Separator()
{
    if (m_nCells++ > 0)
        m_line.push_back(',');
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

// True when one of the eight bytes of word is zero (the classic bit trick).
constexpr uint64_t HasZeroByte(uint64_t word)
{
    return (word - 0x0101010101010101ULL) & ~word & 0x8080808080808080ULL;
}

// True when one of the eight bytes at p needs an escape.
inline bool AnyEscapeIn8(const char *p)
{
    uint64_t word;
    std::memcpy(&word, p, 8);
    constexpr uint64_t kOnes = 0x0101010101010101ULL;
    return HasZeroByte(word) || HasZeroByte(word ^ (kOnes * '\\')) || HasZeroByte(word ^ (kOnes * ',')) ||
           HasZeroByte(word ^ (kOnes * '\r')) || HasZeroByte(word ^ (kOnes * '\n'));
}

} // namespace

void CDataLineSink::AppendEscaped(std::string &out, std::string_view value)
{
    const char *p = value.data();
    const char *const end = p + value.size();
    // Most values hold nothing to escape: whole words of such bytes are passed over.
    while (end - p >= 8 && !AnyEscapeIn8(p))
        p += 8;
    out.append(value.data(), static_cast<size_t>(p - value.data()));
    if (end - p >= 16) {
        // A longer rest (texts with line breaks, binary values) is written straight into
        // room for its worst case, which is cut back to what was written.
        const size_t start = out.size();
        out.resize(start + 2 * static_cast<size_t>(end - p));
        char *w = out.data() + start;
        for (; p < end; ++p) {
            const char letter = kEscapes.letter[static_cast<unsigned char>(*p)];
            if (letter == 0) {
                *w++ = *p;
            } else {
                *w++ = '\\';
                *w++ = letter;
            }
        }
        out.resize(static_cast<size_t>(w - out.data()));
        return;
    }
    for (; p < end; ++p) {
        const char letter = kEscapes.letter[static_cast<unsigned char>(*p)];
        if (letter == 0)
            out.push_back(*p);
        else {
            out.push_back('\\');
            out.push_back(letter);
        }
    }
}

void CDataLineSink::Value(std::string_view saved, std::string_view, CellKind)
{
    Separator();
    AppendEscaped(m_line, saved);
}

void CDataLineSink::Null(std::string_view)
{
    Separator();
    m_line.append("\\N");
}

void CDataLineSink::NoValue(std::string_view)
{
    Separator();
}

void CDataLineSink::EndRow()
{
    m_line.append("\r\n");
    m_llLineBytes += static_cast<long long>(m_line.size());
    if (m_pFile->WriteBytes(m_line))
        ++m_nWritten;
    else
        ++m_nLost;
    m_line.clear();
    m_nCells = 0;
}

void CDataLineSink::AbandonRow()
{
    m_line.clear();
    m_nCells = 0;
}
