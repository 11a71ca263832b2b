#pragma once
// The holder of an open .MYD data file: its handle and the position its last seek reached.
// The file is only ever opened for reading; a recovery must never change its source.
#include <QString>
#include <cstdint>

class CRawFile
{
public:
    CRawFile() = default;
    virtual ~CRawFile();
    CRawFile(const CRawFile &) = delete;
    CRawFile &operator=(const CRawFile &) = delete;

    // Opens an existing file read-only (other processes may go on reading and writing it).
    // Leaves the handle null (-1) when the file cannot be opened.
    bool Open(const QString &path);
    bool IsOpen() const { return m_hFile >= 0; }
    // The file's size; 0 while no file is open.
    int64_t Length() const;
    // Moves to position from the start of the file; records the reached position in
    // m_llPosition (-1 on failure).
    bool Seek(int64_t position);
    // Reads up to count bytes at the current position (nothing while no file is open).
    // Returns the number of bytes read; bytes of the buffer it does not reach are left as
    // they were.
    int64_t Read(void *buffer, int64_t count);
    // Reads count bytes at position without disturbing the current position; returns the
    // number of bytes read.
    int64_t ReadAt(int64_t position, void *buffer, int64_t count) const;
    void Close();

    int m_hFile = -1;           // the operating-system handle; -1 stands for null
    int64_t m_llPosition = 0;   // where the last seek got to; -1 after a failed seek
};
