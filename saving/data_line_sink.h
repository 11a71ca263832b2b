#pragma once
// The script-mode row sink: one data line per row, appended to the current data file
// (g_fileInsertData), in the form its LOAD DATA line reads back:
// FIELDS TERMINATED BY ',' LINES TERMINATED BY '\r\n' with the default escape character.
// Every byte of a value survives: NULL is \N; a comma, CR, LF, backslash or zero byte
// inside a value is escaped with a backslash.
#include "platform/text_file.h"
#include "tablefiles/decode/kept_row_sink.h"
#include "tablefiles/decode/row_sink.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CDataLineSink : public IKeptRowSink
{
public:
    // Lines go to file (g_fileInsertData when null).
    explicit CDataLineSink(COneByteFile *file = nullptr);
    // A sink that keeps its lines in memory (it may run on another thread) until
    // PassKeptRow hands each on to output, which writes and counts it as its own.
    static std::unique_ptr<CDataLineSink> KeepingFor(CDataLineSink *output);

    void BeginRow(int rowIndex) override;
    void Value(std::string_view saved, std::string_view shown, CellKind kind) override;
    void Null(std::string_view shown) override;
    void NoValue(std::string_view shown) override;
    void EndRow() override;
    void AbandonRow() override;
    // A long value is escaped chunk by chunk and the line goes to the file as it grows, so
    // the line never holds the whole value.
    void BeginValue(std::string_view shown, CellKind kind) override;
    void ValuePart(std::string_view part) override;
    void EndValue() override {}
    void ClearKept() override;
    void PassKeptRow(size_t index) override;
    // Writes a line built by a keeping sink as this sink's next line.
    void WriteLine(std::string_view line);

    // Lines written, and lines that could not be written (lost, as a failed write is
    // not reported to the user).
    long long linesWritten() const { return m_nWritten; }
    long long linesLost() const { return m_nLost; }
    // Bytes of the lines ended since the last ResetLineBytes (written or not), so a caller
    // can follow the length of the current file without asking the file system.
    long long lineBytes() const { return m_llLineBytes; }
    void ResetLineBytes() { m_llLineBytes = 0; }
    // The line being built (for tests).
    std::string line() const
    {
        return m_nLength > m_nLineStart ? std::string(m_buffer.get() + m_nLineStart, m_nLength - m_nLineStart)
                                        : std::string();
    }

    // Appends value to out in the escaped form of a LOAD DATA field.
    static void AppendEscaped(std::string &out, std::string_view value);

private:
    // Room for n more bytes of the line; returns where they go. The line is built in a
    // buffer of its own, written through a pointer: appending cell by cell to a string
    // costs more than the cells' own text for short values.
    char *Room(size_t n)
    {
        if (m_nCapacity - m_nLength < n)
            Grow(n);
        return m_buffer.get() + m_nLength;
    }
    void Grow(size_t n);
    // Writes the line built so far to the file (a long value's line goes out in pieces).
    void WritePiece();

    COneByteFile *m_pFile;
    std::unique_ptr<char[]> m_buffer;
    size_t m_nLength = 0;
    // Where the current line starts in the buffer: 0, but for a keeping sink, whose buffer
    // holds every line it kept (m_keptEnds says where each ends).
    size_t m_nLineStart = 0;
    CDataLineSink *m_pKeepFor = nullptr;
    std::vector<size_t> m_keptEnds;
    size_t m_nCapacity = 0;
    int m_nCells = 0;
    long long m_nWritten = 0;
    long long m_nLost = 0;
    long long m_llLineBytes = 0;
    // The current line has gone out in part already, and whether a piece of it failed.
    bool m_bLinePartlyWritten = false;
    bool m_bLineFailed = false;
};
