#pragma once
// The bit stream of a table compressed by myisampack, and the Huffman trees its values are
// coded with. Bits are read high bit first, byte after byte. Every read is checked against
// the end of the bytes: a damaged stream sets the failure mark and reads as zero bits, it
// never reads past its bytes.
#include <cstdint>
#include <string>
#include <vector>

class CHuffmanBits
{
public:
    CHuffmanBits(const unsigned char *bytes, int64_t size) : m_bytes(bytes), m_size(size) {}

    // The next count bits (0 to 32) as a number, the first bit read the highest.
    uint32_t Bits(int count)
    {
        uint32_t value = 0;
        for (int i = 0; i < count; ++i)
            value = (value << 1) | Bit();
        return value;
    }
    uint32_t Bit()
    {
        if (m_bit >= m_size * 8) {
            m_failed = true;
            return 0;
        }
        const uint32_t bit = (m_bytes[m_bit >> 3] >> (7 - (m_bit & 7))) & 1u;
        ++m_bit;
        return bit;
    }
    // Drops the rest of the current byte.
    void ToByteBoundary() { m_bit = (m_bit + 7) & ~int64_t(7); }
    // Whole bytes from the current byte boundary; false (and failed) when they are not there.
    bool TakeBytes(int64_t count, std::string &to)
    {
        ToByteBoundary();
        const int64_t at = m_bit >> 3;
        if (count < 0 || count > m_size - at) {
            m_failed = true;
            return false;
        }
        to.assign(reinterpret_cast<const char *>(m_bytes + at), static_cast<size_t>(count));
        m_bit += count * 8;
        return true;
    }

    bool Failed() const { return m_failed; }
    void Fail() { m_failed = true; }
    // Bytes that hold at least one bit read so far.
    int64_t BytesTouched() const { return (m_bit + 7) >> 3; }

private:
    const unsigned char *m_bytes;
    int64_t m_size;
    int64_t m_bit = 0;
    bool m_failed = false;
};

// One code tree. A tree codes either single bytes or, for a column with few distinct values,
// the index of a value among those it keeps whole.
struct CHuffmanTree
{
    // Node pairs: nodes[i] is the branch for a 0 bit, nodes[i + 1] for a 1 bit. A leaf holds
    // kLeaf plus the symbol; an inner entry the distance from itself to its pair, always
    // forward, so every walk through the tree ends.
    static constexpr uint32_t kLeaf = 0x80000000u;
    std::vector<uint32_t> nodes;
    // The distinct values of a value tree, one after another (each as wide as its column).
    std::string values;
    bool valueTree = false;

    // The next symbol of the stream: a byte (byte trees) or a value index. False when the
    // stream ends inside a code or the tree has no codes.
    bool Decode(CHuffmanBits &bits, uint32_t &symbol) const
    {
        if (nodes.size() < 2) {
            bits.Fail();
            return false;
        }
        size_t at = 0;
        for (;;) {
            const size_t entry = at + bits.Bit();
            if (bits.Failed() || entry >= nodes.size())
                return false;
            const uint32_t node = nodes[entry];
            if (node & kLeaf) {
                symbol = node & ~kLeaf;
                return true;
            }
            at = entry + node;
        }
    }
};

// Reads one tree as myisampack writes it into the data file's header, and leaves the
// stream at the byte after it. False when the tree is damaged: a pointer that leaves the
// tree or does not move forward, more byte codes than bytes, values past the header.
bool ReadHuffmanTree(CHuffmanBits &bits, CHuffmanTree &tree);
