#pragma once
// Memory for buffers of many megabytes that are filled once, front to back (the preview
// list's cells of a large table). Such blocks come straight from the system, aligned to
// 2 MiB and marked for transparent huge pages: filling them then costs one page fault per
// 2 MiB instead of one per 4 KiB, which on some virtual machines is most of the time spent
// storing the rows. As with any fresh memory only the pages written are taken, so a block
// reserved large and filled in part costs its filled part (rounded up to 2 MiB at most).
// A system without transparent huge pages gets normal pages. Smaller blocks come from the
// usual heap.
#include <cstddef>
#include <new>

namespace large_block {

// Blocks of at least this many bytes come from the system.
inline constexpr size_t kSystemBytes = size_t(2) << 20;

// Never null: throws std::bad_alloc when the memory is not there.
void *Allocate(size_t bytes);
// bytes: the size the block was allocated with.
void Free(void *block, size_t bytes) noexcept;
// Whether a block of that size comes from the system (and is 2 MiB-aligned).
constexpr bool FromSystem(size_t bytes) { return bytes >= kSystemBytes; }

} // namespace large_block

// A standard allocator over large_block, for the containers that hold such buffers.
template <class T>
struct CLargeBlockAllocator
{
    using value_type = T;

    CLargeBlockAllocator() noexcept = default;
    template <class U>
    CLargeBlockAllocator(const CLargeBlockAllocator<U> &) noexcept
    {
    }

    T *allocate(size_t n)
    {
        if (n > size_t(-1) / sizeof(T))
            throw std::bad_array_new_length();
        return static_cast<T *>(large_block::Allocate(n * sizeof(T)));
    }
    void deallocate(T *p, size_t n) noexcept { large_block::Free(p, n * sizeof(T)); }

    template <class U>
    bool operator==(const CLargeBlockAllocator<U> &) const noexcept
    {
        return true;
    }
};
