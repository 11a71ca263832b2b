/*
 * Feeds bytes into a running CRC-32 in chunks; AddRepeated sends a run of one byte through a
 * 256-byte stack buffer.
 */
#include "tablefiles/decode/row_checksum.h"

#include <algorithm>
#include <zlib.h>

void CRowChecksum::Add(const unsigned char *bytes, int64_t n)
{
    // crc32 takes at most a uInt at a time.
    for (int64_t done = 0; done < n;) {
        // Chunks of 2^30 bytes keep each length within uInt.
        const int64_t part = std::min<int64_t>(n - done, int64_t(1) << 30);
        m_crc = static_cast<uint32_t>(crc32(m_crc, bytes + done, static_cast<uInt>(part)));
        done += part;
    }
}

void CRowChecksum::AddRepeated(unsigned char byte, int64_t n)
{
    unsigned char run[256];
    std::fill(run, run + sizeof run, byte);
    for (int64_t done = 0; done < n;) {
        const int64_t part = std::min<int64_t>(n - done, sizeof run);
        Add(run, part);
        done += part;
    }
}
