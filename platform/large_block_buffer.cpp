#include "platform/large_block_buffer.h"

#include <new>

void CLargeBlockBuffer::Grow(size_t more)
{
    if (more > size_t(-1) / 2 - m_size)
        throw std::bad_alloc();
    // Doubling keeps the copies of a buffer that grows and grows to about its final size.
    const size_t needed = m_size + more;
    Reallocate(needed > m_capacity * 2 ? needed : m_capacity * 2);
}

void CLargeBlockBuffer::Reallocate(size_t capacity)
{
    char *data = static_cast<char *>(large_block::Allocate(capacity));
    if (m_size > 0)
        std::memcpy(data, m_data, m_size);
    large_block::Free(m_data, m_capacity);
    m_data = data;
    m_capacity = capacity;
}
