#pragma once
// The 64 KB window over a .MYD file that the walks read through.
//
// Window discipline. The window holds at most 65,536 bytes of the file starting at
// m_llStart; only its first m_llValid bytes are data (a refill near the end of the file
// reads fewer). Every read of the window is bounded by m_llValid, never by the buffer's
// size.
#include "tablefiles/datafile/raw_file.h"

#include <cstdint>
#include <string>
#include <vector>

inline constexpr int64_t kWindowCapacity = 65536;
// A row start past this window offset triggers a refill at the row start, so a row that
// starts at or before it has at least 4,096 bytes of window unless the file ends first.
inline constexpr int64_t kRefillOffset = 61440;

class CDataWindow
{
public:
    // Allocates min(fileSize, 65,536) zeroed bytes and fills them from position 0.
    void Allocate(CRawFile *file, int64_t fileSize);
    void Free();
    // Seeks to position and reads window-size bytes from there; the window then starts at
    // position. Bytes the read does not reach are not data (m_llValid says how many are).
    void Refill(int64_t position);

    unsigned char *data() { return m_buffer.data(); }
    const unsigned char *data() const { return m_buffer.data(); }
    int64_t size() const { return static_cast<int64_t>(m_buffer.size()); }
    int64_t start() const { return m_llStart; }
    int64_t valid() const { return m_llValid; }
    int64_t fileSize() const { return m_llFileSize; }
    CRawFile *file() const { return m_pFile; }
    // Bytes of data from window offset on (0 outside the valid bytes).
    int64_t Available(int64_t offset) const
    {
        return (offset < 0 || offset >= m_llValid) ? 0 : m_llValid - offset;
    }
    // The byte at a window offset, or 0 for an offset outside the valid bytes.
    unsigned char ByteAt(int64_t offset) const
    {
        return (offset < 0 || offset >= m_llValid) ? 0 : m_buffer[static_cast<size_t>(offset)];
    }
    // True when the valid bytes reach the end of the data file.
    bool ReachesFileEnd() const { return m_llStart + m_llValid >= m_llFileSize; }

    // Copies count bytes of the file at position into out: from the window when they are
    // all in its valid bytes, otherwise straight from the file (the window is left as it
    // is). False when the file does not hold them all.
    bool CopyBytes(int64_t position, int64_t count, std::string &out) const;

private:
    std::vector<unsigned char> m_buffer;
    CRawFile *m_pFile = nullptr;
    int64_t m_llFileSize = 0;
    int64_t m_llStart = 0;
    int64_t m_llValid = 0;
};
