/*
 * Writes bytes or text to a file through its own buffer, turning each '\n' into "\r\n" in text
 * mode and handing the buffer to the stream once it reaches kBufferBytes. Any failure sets
 * m_failed. m_nPending counts the writes buffered since the last flush, so that a failed flush can
 * add them to m_nLostWrites. Close flushes and frees the buffer, and Open resets every counter.
 */
#include "platform/text_file.h"

#include "platform/bytes_text.h"

#include <QFile>
#include <cstring>

COneByteFile::~COneByteFile()
{
    Close();
}

namespace {

// The buffer goes to the file when it holds this much.
constexpr size_t kBufferBytes = 1 << 18;

} // namespace

bool COneByteFile::Open(const QString &path, Mode mode, bool append)
{
    // Closing first flushes and closes any previous file before its counters are reset.
    Close();
    m_mode = mode;
    m_lost = 0;
    m_failed = false;
    m_nPending = 0;
    m_nLostWrites = 0;
    m_path = path;
    m_buffer.clear();
    const QByteArray native = QFile::encodeName(path);
    m_file = std::fopen(native.constData(), append ? "ab" : "wb");
    if (m_file) {
        // The writer does its own buffering: the stream's would only copy the bytes again.
        std::setvbuf(m_file, nullptr, _IONBF, 0);
        // The extra room lets a buffer just under the threshold take one more write of up to 4096
        // bytes without growing.
        m_buffer.reserve(kBufferBytes + 4096);
    }
    return m_file != nullptr;
}

void COneByteFile::Close()
{
    if (m_file) {
        FlushBuffer(0);
        if (std::fclose(m_file) != 0)
            m_failed = true;
        m_file = nullptr;
    }
    m_buffer.clear();
    // Frees the reserved memory, which clear alone would keep.
    m_buffer.shrink_to_fit();
}

bool COneByteFile::FlushBuffer(int current)
{
    if (m_buffer.empty()) {
        m_nPending = 0;
        return true;
    }
    const size_t written = std::fwrite(m_buffer.data(), 1, m_buffer.size(), m_file);
    const bool ok = written == m_buffer.size();
    if (!ok) {
        m_failed = true;
        // current is 1 when WriteBytes flushes the write it just buffered; that call reports false
        // itself and is not counted as lost. Example: 5 pending with current 1 adds 4.
        m_nLostWrites += m_nPending - current;
    }
    m_buffer.clear();
    m_nPending = 0;
    return ok;
}

bool COneByteFile::WriteBytes(const char *data, size_t size)
{
    if (!m_file)
        return false;
    if (m_mode == Binary) {
        m_buffer.append(data, size);
    } else {
        const char *end = data + size;
        while (data < end) {
            const char *lf = static_cast<const char *>(std::memchr(data, '\n', static_cast<size_t>(end - data)));
            if (!lf) {
                m_buffer.append(data, static_cast<size_t>(end - data));
                break;
            }
            m_buffer.append(data, static_cast<size_t>(lf - data));
            m_buffer.append("\r\n", 2);
            data = lf + 1;
        }
    }
    // Counts calls, not lines or bytes.
    ++m_nPending;
    if (m_buffer.size() >= kBufferBytes)
        return FlushBuffer(1);
    return true;
}

bool COneByteFile::WriteString(const QString &text)
{
    std::string bytes;
    AppendStringBytes(bytes, text, &m_lost);
    return WriteBytes(bytes);
}

bool COneByteFile::Flush()
{
    if (!m_file)
        return false;
    const bool sent = FlushBuffer(0);
    // Reports failure when either the buffer write or the stream flush failed.
    if (std::fflush(m_file) != 0 || !sent) {
        m_failed = true;
        return false;
    }
    return true;
}
