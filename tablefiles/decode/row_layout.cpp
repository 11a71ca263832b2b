/*
 * Places each column's null flag and leftover BIT bits in a row's flag bytes, counts those bytes,
 * and reads a BIT value back from them. DeriveColumnSlots and FlagBytes walk the columns with the
 * same rules and in the same order, so every slot lies inside the counted bytes.
 */
#include "tablefiles/decode/row_layout.h"

#include "platform/byte_order.h"

#include <algorithm>

void DeriveColumnSlots(const CTableDefinition &definition, int firstBit, std::vector<CColumnSlot> &columnSlots)
{
    columnSlots.clear();
    columnSlots.reserve(definition.m_columns.size());
    int bit = firstBit;
    const CEnumValueList *node = nullptr;
    bool firstList = true;
    for (const COLUMNINFO &c : definition.m_columns) {
        CColumnSlot s;
        bit += c.nFlagBitsBefore;
        if (c.nKeyFlag == 0)
            s.nullBit = bit++;
        // Only a BIT(n) with n not a multiple of 8 has leftover bits. BIT(10) takes 2 bits.
        if (c.nType == MYSQL_TYPE_BIT && c.nLength % 8 != 0) {
            s.bitPos = bit;
            s.bitCount = c.nLength % 8;
            bit += s.bitCount;
        }
        if (c.nType == MYSQL_TYPE_ENUM || c.nType == MYSQL_TYPE_SET) {
            // Every ENUM/SET column owns the next list of the chain, NULL or not.
            node = firstList ? definition.m_pEnumLists : (node ? node->m_pNext : nullptr);
            firstList = false;
            s.enumList = node;
        }
        columnSlots.push_back(s);
    }
}

// For example, firstBit 1 with three nullable columns and a BIT(10) gives 1 + 3 + 2 = 6 bits,
// which is one byte.
int FlagBytes(const CTableDefinition &definition, int firstBit)
{
    int bits = firstBit + definition.m_nTrailingFlagBits;
    for (const COLUMNINFO &c : definition.m_columns) {
        bits += c.nFlagBitsBefore;
        if (c.nKeyFlag == 0)
            ++bits;
        if (c.nType == MYSQL_TYPE_BIT)
            bits += std::max(0, c.nLength) % 8;
    }
    return (bits + 7) / 8;
}

// The leftover bits form the top of the value. For BIT(10) with one field byte, that is bits << 8
// | the field byte. Flag bits past flagCount read as 0, and 8 field bytes leave no room for
// leftover bits.
uint64_t ReadBitValue(const CColumnSlot &slot, const unsigned char *flags, int flagCount, const unsigned char *field,
                      int fieldBytes)
{
    uint64_t value = 0;
    for (int i = 0; i < slot.bitCount; ++i) {
        const int b = slot.bitPos + i;
        if (b >= 0 && b / 8 < flagCount && ((flags[b / 8] >> (b % 8)) & 1))
            value |= uint64_t(1) << i;
    }
    fieldBytes = std::clamp(fieldBytes, 0, 8);
    if (fieldBytes > 0)
        value = (fieldBytes < 8 ? value << (8 * fieldBytes) : 0) | byte_order::LoadBe(field, fieldBytes);
    return value;
}
