#pragma once
// The checksum a table made with CHECKSUM=1 keeps at the end of every packed record: the
// low byte of a CRC-32 (MySQL 5.1 and later, MariaDB) over the row's columns as the server
// holds them unpacked, in column-layout order. The null-flag bytes count as a column; a
// NULL column is left out when the table's options say so; a VARCHAR or BLOB counts with
// its bytes alone (no length bytes); every other column counts at its full width, with the
// spaces or zeros the packing left out put back. (A fixed row stores no checksum of its
// own: its extra byte is always zero. A table whose checksum is of another kind is found
// out before its walk, see checksum_trial.h.)
#include <cstdint>

class CRowChecksum
{
public:
    void Add(const unsigned char *bytes, int64_t n);
    // n bytes of the same value (the spaces or zeros the packing left out).
    void AddRepeated(unsigned char byte, int64_t n);
    // Whether the stored byte is the checksum's low byte.
    bool Matches(unsigned char stored) const { return static_cast<unsigned char>(m_crc) == stored; }

private:
    uint32_t m_crc = 0;
};
