#pragma once
// Where each column of a definition keeps its null flag and, for a BIT column, its leftover
// bits. MyISAM puts both in the flag bytes at the start of a row, in column order: a
// nullable column takes one bit, and a BIT(n) column whose n is not a multiple of 8 takes
// its n mod 8 top bits right after. In a row of fixed length bit 0 of the first byte is the
// row's deleted mark and the bits start at 1; in a packed row they start at 0.
#include "tablefiles/definition/table_definition.h"

#include <cstdint>
#include <vector>

struct CColumnSlot
{
    int nullBit = -1;  // the column's null flag (-1: NOT NULL)
    int bitPos = -1;   // BIT: the first of its leftover bits (-1: none)
    int bitCount = 0;  // BIT: how many leftover bits
    // ENUM/SET: the column's own value list (null when the chain has none for it).
    const CEnumValueList *enumList = nullptr;
};

// One slot per column of the definition, in column order. firstBit is 1 for rows of fixed
// length and 0 for packed rows.
void DeriveColumnSlots(const CTableDefinition &definition, int firstBit, std::vector<CColumnSlot> &columnSlots);

// The flag bytes a row carries for the definition (null flags and leftover BIT bits, plus the
// deleted mark when firstBit is 1).
int FlagBytes(const CTableDefinition &definition, int firstBit);

// BIT: bytes stored in the field itself (the whole bytes of the value).
inline int BitFieldBytes(const COLUMNINFO &column) { return column.nLength > 0 ? column.nLength / 8 : 0; }
// BIT: the bytes of the value as the server keeps it (big-endian, ceil(n / 8) bytes).
inline int BitValueBytes(const COLUMNINFO &column) { return column.nLength > 0 ? (column.nLength + 7) / 8 : 0; }

// The value of a BIT column: its leftover bits from the flag bytes above the big-endian
// field bytes. flags holds flagCount bytes.
uint64_t ReadBitValue(const CColumnSlot &slot, const unsigned char *flags, int flagCount, const unsigned char *field,
                      int fieldBytes);
