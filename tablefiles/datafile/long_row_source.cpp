/*
 * Presents a row spread over several stretches of the data file as one run of bytes numbered from
 * 0. The constructor records where each piece starts in the row. Read finds the piece that holds a
 * byte by binary search and copies across piece boundaries. Bytes keeps one buffer of at least
 * kLongValueChunk bytes, so nearby calls are served without reading the file again.
 */
#include "tablefiles/datafile/long_row_source.h"

#include <algorithm>
#include <stdexcept>

CLongRowSource::CLongRowSource(const CRawFile &file, std::vector<CRowPiece> pieces)
    : m_file(file), m_pieces(std::move(pieces))
{
    m_starts.reserve(m_pieces.size());
    for (const CRowPiece &p : m_pieces) {
        m_starts.push_back(m_llSize);
        // A negative length counts as 0, which keeps m_starts non-decreasing for the search in
        // Read: pieces of 10 and 5 bytes start at 0 and 10, and the size is 15.
        m_llSize += std::max<int64_t>(0, p.length);
    }
}

bool CLongRowSource::Read(int64_t at, int64_t n, unsigned char *out) const
{
    if (at < 0 || n < 0 || n > m_llSize - at)
        return false;
    // The piece that holds byte at, then on through the pieces after it.
    size_t i = static_cast<size_t>(std::upper_bound(m_starts.begin(), m_starts.end(), at) - m_starts.begin());
    // upper_bound finds the first piece that starts after at; the piece before it holds at.
    i = i == 0 ? 0 : i - 1;
    while (n > 0 && i < m_pieces.size()) {
        const int64_t inPiece = at - m_starts[i];
        const int64_t take = std::min(n, m_pieces[i].length - inPiece);
        if (take > 0) {
            if (m_file.ReadAt(m_pieces[i].filePosition + inPiece, out, take) != take)
                return false;
            out += take;
            at += take;
            n -= take;
        }
        ++i;
    }
    return n == 0;
}

const unsigned char *CLongRowSource::Bytes(int64_t at, int64_t n)
{
    if (at >= m_llBufferStart && n <= m_llBufferLength - (at - m_llBufferStart))
        return m_buffer.data() + (at - m_llBufferStart);
    if (at < 0 || n < 0 || n > m_llSize - at)
        throw std::out_of_range("past the row");
    // A chunk from at on, so the short fields that follow each other are read together.
    const int64_t length = std::min(std::max(n, kLongValueChunk), m_llSize - at);
    m_buffer.resize(static_cast<size_t>(std::max<int64_t>(length, 1)));
    // The buffer counts as empty until the read succeeds, so a failed read leaves no stale bytes
    // to serve.
    m_llBufferLength = 0;
    if (!Read(at, length, m_buffer.data()))
        throw std::runtime_error("the data file does not hold the row");
    m_llBufferStart = at;
    m_llBufferLength = length;
    return m_buffer.data();
}
