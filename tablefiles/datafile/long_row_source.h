#pragma once
// A packed row too long to be read whole, most often for a long BLOB or TEXT value: its
// bytes stay in the data file (in one block, or in the blocks of a record split over
// several) and are read in bounded pieces as the decoder walks them. A long value itself
// is never held whole: it is handed on chunk by chunk.
#include "tablefiles/datafile/raw_file.h"

#include <cstdint>
#include <vector>

// Rows longer than this are read through a CLongRowSource instead of whole.
inline constexpr int64_t kLongRowBytes = int64_t(1) << 20;
// The chunk a long value is read and handed on in.
inline constexpr int64_t kLongValueChunk = 65536;

// One stretch of a row's bytes in the data file.
struct CRowPiece
{
    int64_t filePosition = 0;
    int64_t length = 0;
};

class CLongRowSource
{
public:
    CLongRowSource(const CRawFile &file, std::vector<CRowPiece> pieces);

    int64_t Size() const { return m_llSize; }
    // Bytes [at, at + n) of the row, valid until the next call; throws when the file does
    // not hold them (a file cut while it is read).
    const unsigned char *Bytes(int64_t at, int64_t n);
    // Copies bytes [at, at + n) of the row to out; false when the file does not hold them.
    bool Read(int64_t at, int64_t n, unsigned char *out) const;

private:
    const CRawFile &m_file;
    std::vector<CRowPiece> m_pieces;
    std::vector<int64_t> m_starts; // where each piece starts in the row
    int64_t m_llSize = 0;
    std::vector<unsigned char> m_buffer;
    int64_t m_llBufferStart = 0;
    int64_t m_llBufferLength = 0;
};
