#include "tablefiles/compressed/huffman_bits.h"

namespace {

// A byte tree codes at most every byte value.
const uint32_t kMostByteCodes = 256;

} // namespace

bool ReadHuffmanTree(CHuffmanBits &bits, CHuffmanTree &tree)
{
    uint32_t lowest = 0;
    uint32_t codes = 0;
    uint32_t valuesLength = 0;
    tree.valueTree = bits.Bit() != 0;
    if (!tree.valueTree) {
        lowest = bits.Bits(8);
        codes = bits.Bits(9);
        if (codes > kMostByteCodes)
            return false;
    } else {
        codes = bits.Bits(15);
        valuesLength = bits.Bits(16);
    }
    const int symbolBits = static_cast<int>(bits.Bits(5));
    const int pointerBits = static_cast<int>(bits.Bits(5));
    // A value tree of one value (a column that holds one value throughout) has no codes.
    if (bits.Failed() || codes < 1)
        return false;
    // A tree of n codes has n - 1 inner nodes, each a pair of entries.
    const size_t size = size_t(codes) * 2 - 2;
    tree.nodes.assign(size, 0);
    for (size_t i = 0; i < size; ++i) {
        if (bits.Bit()) {
            const uint32_t distance = bits.Bits(pointerBits);
            if (distance == 0 || i + distance >= size)
                return false;
            tree.nodes[i] = distance;
        } else {
            const uint32_t symbol = bits.Bits(symbolBits) + lowest;
            if (!tree.valueTree && symbol > 0xFF)
                return false;
            tree.nodes[i] = CHuffmanTree::kLeaf | symbol;
        }
        if (bits.Failed())
            return false;
    }
    bits.ToByteBoundary();
    if (tree.valueTree)
        return bits.TakeBytes(valuesLength, tree.values);
    tree.values.clear();
    return !bits.Failed();
}
