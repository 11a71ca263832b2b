#pragma once
// One-byte writers for the files the program writes. Characters 0-255 are written as that
// byte; a character above U+00FF becomes '?' and is counted (lostChars) so a caller with a
// log can report it, instead of ending the run.
//
// In text mode every line feed reaches the disk as CR LF, as the Windows run time's
// text-mode streams do: a "\r\n" written by the program therefore becomes 0D 0D 0A.
// In binary mode bytes go out exactly as given (the table data files).
//
// Writes are gathered in a buffer of the writer's own and reach the file in large pieces
// (a data file takes one short line per row, millions of them). A write the disk refuses
// when the buffer goes out is still accounted for: failed() turns true, the write that
// sent the buffer returns false, and the earlier writes it carried count in lostWrites().
#include <QString>
#include <cstdio>
#include <string>

class COneByteFile
{
public:
    enum Mode { Text, Binary };

    COneByteFile() = default;
    ~COneByteFile();
    COneByteFile(const COneByteFile &) = delete;
    COneByteFile &operator=(const COneByteFile &) = delete;

    // Creates (truncates) or appends. False when the file cannot be opened; a file that
    // is not open is never written to.
    bool Open(const QString &path, Mode mode, bool append = false);
    bool IsOpen() const { return m_file != nullptr; }
    void Close();

    // Writes text one byte per character. False on a write error.
    bool WriteString(const QString &text);
    // Writes raw bytes (still with the text-mode line-feed rule when in text mode).
    // False when the file is not open or a write to the disk failed during this call.
    bool WriteBytes(const char *data, size_t size);
    bool WriteBytes(const std::string &data) { return WriteBytes(data.data(), data.size()); }
    // Sends the buffered bytes to the disk. False on a write error.
    bool Flush();

    int lostChars() const { return m_lost; }
    bool failed() const { return m_failed; }
    const QString &path() const { return m_path; }
    // Writes since Open that returned true but whose bytes a later disk write lost.
    long long lostWrites() const { return m_nLostWrites; }

private:
    std::FILE *m_file = nullptr;
    Mode m_mode = Text;
    int m_lost = 0;
    bool m_failed = false;
    QString m_path;
    // Sends the buffer to the file; false (and the pending writes counted lost, but for
    // 'current' of them, which its caller reports itself) when the disk refuses it.
    bool FlushBuffer(int current);

    std::string m_buffer;       // bytes not yet sent to the file
    long long m_nPending = 0;   // writes whose bytes are in the buffer
    long long m_nLostWrites = 0;
};
