/*
 * Keeps a buffer of at most kWindowCapacity bytes of the data file, starting at m_llStart. Refill
 * moves the window to a new position. CopyBytes serves a range from the buffer when the range lies
 * wholly in its valid bytes, and otherwise reads it straight from the file.
 */
#include "tablefiles/datafile/data_window.h"

#include <algorithm>
#include <cstring>

void CDataWindow::Allocate(CRawFile *file, int64_t fileSize)
{
    m_pFile = file;
    m_llFileSize = std::max<int64_t>(0, fileSize);
    // The buffer is no larger than the file, so a small file gets a small buffer.
    m_buffer.assign(static_cast<size_t>(std::min<int64_t>(m_llFileSize, kWindowCapacity)), 0);
    m_llStart = 0;
    m_llValid = 0;
    Refill(0);
}

void CDataWindow::Free()
{
    // Swapping with an empty vector releases the memory, which clear alone would keep.
    std::vector<unsigned char>().swap(m_buffer);
    m_llValid = 0;
}

void CDataWindow::Refill(int64_t position)
{
    m_llStart = position;
    m_llValid = 0;
    if (m_pFile == nullptr || m_buffer.empty())
        return;
    // A failed seek must not leave bytes of some other position looking like data here.
    if (!m_pFile->Seek(position))
        return;
    const int64_t n = m_pFile->Read(m_buffer.data(), size());
    // A negative read result counts as no valid bytes.
    m_llValid = std::max<int64_t>(0, n);
    // What lies past the bytes read is not data; clear it so nothing stale can leak.
    if (m_llValid < size())
        std::memset(m_buffer.data() + m_llValid, 0, static_cast<size_t>(size() - m_llValid));
}

bool CDataWindow::CopyBytes(int64_t position, int64_t count, std::string &out) const
{
    out.clear();
    // Comparing count against the file size minus position rules out ranges past the file's end
    // without risking overflow in position + count.
    if (count < 0 || position < 0 || position > m_llFileSize || count > m_llFileSize - position)
        return false;
    if (count == 0)
        return true;
    if (position >= m_llStart && position - m_llStart + count <= m_llValid) {
        out.assign(reinterpret_cast<const char *>(m_buffer.data() + (position - m_llStart)), static_cast<size_t>(count));
        return true;
    }
    if (m_pFile == nullptr)
        return false;
    out.resize(static_cast<size_t>(count));
    const int64_t n = m_pFile->ReadAt(position, out.data(), count);
    if (n != count) {
        out.clear();
        return false;
    }
    return true;
}
