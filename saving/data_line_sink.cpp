#include "saving/data_line_sink.h"

#include "saving/save_settings.h"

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

} // namespace

void CDataLineSink::AppendEscaped(std::string &out, std::string_view value)
{
    const char *p = value.data();
    const char *const end = p + value.size();
    const char *run = p; // start of the bytes not yet copied
    for (; p < end; ++p) {
        const char letter = kEscapes.letter[static_cast<unsigned char>(*p)];
        if (letter == 0 && *p != '\0')
            continue;
        out.append(run, static_cast<size_t>(p - run));
        const char escape[2] = {'\\', letter};
        out.append(escape, 2);
        run = p + 1;
    }
    out.append(run, static_cast<size_t>(end - run));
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
