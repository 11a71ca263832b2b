#pragma once
// The checksum a table made with CHECKSUM=1 keeps at the end of every packed record: the
// low byte of a running checksum over the row's columns as the server holds them unpacked,
// in column-layout order. The null-flag bytes count as a column; a NULL column is left out
// when the table's options say so; a VARCHAR or BLOB counts with its bytes alone (no length
// bytes); every other column counts at its full width, with the spaces or zeros the packing
// left out put back. MySQL 5.1 and later, and MariaDB, run CRC-32 over those bytes; older
// servers ran a rotate-and-add sum, so a record that matches either is taken for sound.
// (A fixed row stores no checksum of its own: its extra byte is always zero.)
#include <cstdint>

class CRowChecksum
{
public:
    void Add(const unsigned char *bytes, int64_t n);
    // n bytes of the same value (the spaces or zeros the packing left out).
    void AddRepeated(unsigned char byte, int64_t n);
    // Whether the stored byte is the low byte of either checksum.
    bool Matches(unsigned char stored) const;

private:
    uint32_t m_crc = 0;
    uint32_t m_rotated = 0;
};
