#include "platform/large_block_allocator.h"

#include <cstdint>
#include <cstdlib>
#include <sys/mman.h>
#include <unistd.h>

namespace {

const size_t kHugePage = size_t(2) << 20;

size_t PageRounded(size_t bytes)
{
    static const size_t page = size_t(sysconf(_SC_PAGESIZE));
    return (bytes + page - 1) / page * page;
}

} // namespace

namespace large_block {

void *Allocate(size_t bytes)
{
    if (bytes == 0)
        bytes = 1;
    if (!FromSystem(bytes)) {
        if (void *p = std::malloc(bytes))
            return p;
        throw std::bad_alloc();
    }
    const size_t length = PageRounded(bytes);
    if (length < bytes || length > SIZE_MAX - kHugePage)
        throw std::bad_alloc();
    // Map a huge page more than asked and give back the parts before the first 2 MiB
    // boundary and after the block: a huge page is only used where a whole aligned 2 MiB
    // lies inside the mapping.
    const size_t mapped = length + kHugePage;
    void *raw = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        throw std::bad_alloc();
    const uintptr_t start = reinterpret_cast<uintptr_t>(raw);
    const uintptr_t aligned = (start + kHugePage - 1) & ~uintptr_t(kHugePage - 1);
    if (aligned > start)
        munmap(raw, aligned - start);
    const uintptr_t end = start + mapped;
    if (end > aligned + length)
        munmap(reinterpret_cast<void *>(aligned + length), end - (aligned + length));
    void *block = reinterpret_cast<void *>(aligned);
#ifdef MADV_HUGEPAGE
    // Only advice: where huge pages are off or none is free, normal pages serve.
    madvise(block, length, MADV_HUGEPAGE);
#endif
    return block;
}

void Free(void *block, size_t bytes) noexcept
{
    if (block == nullptr)
        return;
    if (bytes == 0)
        bytes = 1;
    if (!FromSystem(bytes)) {
        std::free(block);
        return;
    }
    munmap(block, PageRounded(bytes));
}

} // namespace large_block
