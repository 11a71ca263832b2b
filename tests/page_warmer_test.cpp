// The page warmer makes pages present without changing a byte, also while another thread
// writes to them; Settle leaves nothing queued, and a warmer dropped with ranges queued
// ends cleanly.
#include "platform/large_block_allocator.h"
#include "platform/page_warmer.h"

#include <gtest/gtest.h>
#include <chrono>
#include <cstring>
#include <sys/mman.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// How many of the block's pages are present.
size_t PresentPages(void *block, size_t bytes)
{
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    std::vector<unsigned char> present((bytes + page - 1) / page);
    if (mincore(block, bytes, present.data()) != 0)
        return 0;
    size_t n = 0;
    for (unsigned char p : present)
        n += p & 1;
    return n;
}

} // namespace

TEST(PageWarmer, WarmsWithoutChangingBytesWhileAnotherThreadWrites)
{
    const size_t bytes = size_t(24) << 20;
    auto *block = static_cast<unsigned char *>(large_block::Allocate(bytes));
    {
        CPageWarmer warmer;
        // The writer fills the block front to back while the warmer works ahead of it.
        std::thread writer([&] {
            for (size_t i = 0; i < bytes; ++i)
                block[i] = static_cast<unsigned char>(i * 7 + 3);
        });
        for (size_t at = 0; at < bytes; at += size_t(2) << 20)
            warmer.Warm(block + at, size_t(2) << 20);
        writer.join();
        warmer.Settle();
    }
    size_t wrong = 0;
    for (size_t i = 0; i < bytes; ++i)
        wrong += block[i] != static_cast<unsigned char>(i * 7 + 3);
    EXPECT_EQ(wrong, 0u);
    large_block::Free(block, bytes);
}

TEST(PageWarmer, MakesTheRangesPagesPresent)
{
#ifndef MADV_POPULATE_WRITE
    GTEST_SKIP() << "the system cannot make pages present ahead";
#else
    const size_t bytes = size_t(8) << 20;
    void *block = large_block::Allocate(bytes);
    ASSERT_EQ(PresentPages(block, bytes), 0u);
    CPageWarmer warmer;
    warmer.Warm(static_cast<char *>(block) + 1, bytes - 2); // widened to whole pages
    // Bounded, so a warmer that never runs fails instead of hanging.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    const size_t all = bytes / size_t(sysconf(_SC_PAGESIZE));
    while (PresentPages(block, bytes) < all && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (PresentPages(block, bytes) == 0 && madvise(block, 4096, MADV_POPULATE_WRITE) != 0) {
        large_block::Free(block, bytes);
        GTEST_SKIP() << "the kernel does not make pages present ahead";
    }
    EXPECT_EQ(PresentPages(block, bytes), all);
    const auto *p = static_cast<const unsigned char *>(block);
    EXPECT_EQ(p[0], 0);
    EXPECT_EQ(p[bytes - 1], 0);
    warmer.Settle();
    large_block::Free(block, bytes);
#endif
}

TEST(PageWarmer, DroppedWithRangesQueuedEndsCleanly)
{
    const size_t bytes = size_t(64) << 20;
    void *block = large_block::Allocate(bytes);
    {
        CPageWarmer warmer;
        for (size_t at = 0; at < bytes; at += size_t(1) << 20)
            warmer.Warm(static_cast<char *>(block) + at, size_t(1) << 20);
    }
    CPageWarmer idle;
    idle.Settle(); // never started: returns at once
    large_block::Free(block, bytes);
}
