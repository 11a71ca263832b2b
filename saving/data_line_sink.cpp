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

void CDataLineSink::AppendEscaped(std::string &out, std::string_view value)
{
    size_t run = 0; // start of the bytes not yet copied
    for (size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        const char *escape = nullptr;
        switch (c) {
        case '\\': escape = "\\\\"; break;
        case ',': escape = "\\,"; break;
        case '\r': escape = "\\r"; break;
        case '\n': escape = "\\n"; break;
        case '\0': escape = "\\0"; break;
        default: continue;
        }
        out.append(value.data() + run, i - run);
        out.append(escape, 2);
        run = i + 1;
    }
    out.append(value.data() + run, value.size() - run);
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
