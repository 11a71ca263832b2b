// Large blocks: blocks from the system (2 MiB-aligned) and from the heap hold what is written
// to them; containers and the growing buffer keep their bytes as they grow across the size
// where blocks start coming from the system, and when they are moved.
#include "platform/large_block_allocator.h"
#include "platform/large_block_buffer.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

unsigned char Pattern(size_t i) { return static_cast<unsigned char>((i * 131) ^ (i >> 9)); }

} // namespace

TEST(LargeBlock, BlocksOfEverySizeHoldTheirBytes)
{
    const size_t sizes[] = {0, 1, 4095, 4096, large_block::kSystemBytes - 1, large_block::kSystemBytes,
                            large_block::kSystemBytes + 1, (size_t(5) << 20) + 123};
    for (size_t size : sizes) {
        SCOPED_TRACE(size);
        auto *p = static_cast<unsigned char *>(large_block::Allocate(size));
        ASSERT_NE(p, nullptr);
        if (large_block::FromSystem(size)) {
            EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % large_block::kSystemBytes, 0u);
        }
        for (size_t i = 0; i < size; ++i)
            p[i] = Pattern(i);
        size_t wrong = 0;
        for (size_t i = 0; i < size; ++i)
            wrong += p[i] != Pattern(i);
        EXPECT_EQ(wrong, 0u);
        large_block::Free(p, size);
    }
    large_block::Free(nullptr, 0); // nothing to free is no harm
}

TEST(LargeBlock, VectorKeepsItsValuesAsItGrowsPastTheSystemSize)
{
    std::vector<uint32_t, CLargeBlockAllocator<uint32_t>> values;
    const uint32_t count = uint32_t(3 * large_block::kSystemBytes / sizeof(uint32_t));
    for (uint32_t i = 0; i < count; ++i)
        values.push_back(i * 2654435761u);
    std::vector<uint32_t, CLargeBlockAllocator<uint32_t>> moved = std::move(values);
    ASSERT_EQ(moved.size(), count);
    for (uint32_t i : {0u, 1u, count / 3, count / 2, count - 1})
        EXPECT_EQ(moved[i], i * 2654435761u);
}

TEST(LargeBlockBuffer, GrowsTruncatesAndMovesWithItsBytes)
{
    CLargeBlockBuffer buffer;
    EXPECT_TRUE(buffer.empty());
    buffer.append("", 0);
    EXPECT_EQ(buffer.size(), 0u);

    // Small pieces, then room written in place, well past the size where blocks come from
    // the system: every byte where it was put.
    std::string expected;
    for (size_t i = 0; expected.size() < 3 * large_block::kSystemBytes; ++i) {
        const std::string piece(i % 300, char('a' + i % 26));
        if (i % 2) {
            buffer.append(piece.data(), piece.size());
        } else {
            char *room = buffer.Room(piece.size() + 16); // more room than is used
            std::copy(piece.begin(), piece.end(), room);
            buffer.Commit(piece.size());
        }
        expected += piece;
    }
    ASSERT_EQ(buffer.size(), expected.size());
    EXPECT_EQ(std::string(buffer.data(), buffer.size()), expected);

    // Reserving keeps the bytes; so does a move, which leaves the source empty.
    buffer.reserve(buffer.size() * 2);
    EXPECT_GE(buffer.capacity(), expected.size() * 2);
    CLargeBlockBuffer moved = std::move(buffer);
    EXPECT_EQ(buffer.size(), 0u);
    EXPECT_EQ(buffer.data(), nullptr);
    EXPECT_EQ(std::string(moved.data(), moved.size()), expected);

    moved.truncate(1000);
    moved.truncate(5000); // never longer than it is
    ASSERT_EQ(moved.size(), 1000u);
    EXPECT_EQ(std::string(moved.data(), moved.size()), expected.substr(0, 1000));

    // A buffer moved onto one that holds bytes frees those and takes the others.
    CLargeBlockBuffer other;
    other.append("xyz", 3);
    other = std::move(moved);
    EXPECT_EQ(std::string(other.data(), other.size()), expected.substr(0, 1000));
    other.clear();
    EXPECT_TRUE(other.empty());
    other.append("after", 5);
    EXPECT_EQ(std::string(other.data(), other.size()), "after");
}
