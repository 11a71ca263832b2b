#pragma once
// A byte buffer that grows at its end, in large blocks (large_block_allocator.h): a worker
// writes straight into the room at its end, without a size check per byte or a zero fill.
#include "platform/large_block_allocator.h"

#include <cstddef>
#include <cstring>
#include <utility>

class CLargeBlockBuffer
{
public:
    CLargeBlockBuffer() = default;
    CLargeBlockBuffer(const CLargeBlockBuffer &) = delete;
    CLargeBlockBuffer &operator=(const CLargeBlockBuffer &) = delete;
    CLargeBlockBuffer(CLargeBlockBuffer &&other) noexcept
        : m_data(std::exchange(other.m_data, nullptr)), m_size(std::exchange(other.m_size, 0)),
          m_capacity(std::exchange(other.m_capacity, 0))
    {
    }
    CLargeBlockBuffer &operator=(CLargeBlockBuffer &&other) noexcept
    {
        if (this != &other) {
            large_block::Free(m_data, m_capacity);
            m_data = std::exchange(other.m_data, nullptr);
            m_size = std::exchange(other.m_size, 0);
            m_capacity = std::exchange(other.m_capacity, 0);
        }
        return *this;
    }
    ~CLargeBlockBuffer() { large_block::Free(m_data, m_capacity); }

    const char *data() const { return m_data; }
    size_t size() const { return m_size; }
    size_t capacity() const { return m_capacity; }
    bool empty() const { return m_size == 0; }

    // At least this much room in all, kept until the buffer is freed (address space only:
    // pages are taken as bytes are written to them).
    void reserve(size_t bytes)
    {
        if (bytes > m_capacity)
            Reallocate(bytes);
    }
    // Room for at least 'bytes' more at the end; Commit then adds the bytes written there.
    char *Room(size_t bytes)
    {
        if (m_capacity - m_size < bytes)
            Grow(bytes);
        return m_data + m_size;
    }
    void Commit(size_t bytes) { m_size += bytes; }
    void append(const char *bytes, size_t count)
    {
        if (count == 0)
            return;
        std::memcpy(Room(count), bytes, count);
        m_size += count;
    }
    // Keeps the first 'bytes' (no more than there are).
    void truncate(size_t bytes)
    {
        if (bytes < m_size)
            m_size = bytes;
    }
    void clear() { m_size = 0; }

private:
    void Grow(size_t more);
    void Reallocate(size_t capacity);

    char *m_data = nullptr;
    size_t m_size = 0;
    size_t m_capacity = 0;
};
