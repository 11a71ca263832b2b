#include "platform/text_file.h"

#include "platform/bytes_text.h"

#include <QFile>

COneByteFile::~COneByteFile()
{
    Close();
}

bool COneByteFile::Open(const QString &path, Mode mode, bool append)
{
    Close();
    m_mode = mode;
    m_lost = 0;
    m_failed = false;
    m_path = path;
    const QByteArray native = QFile::encodeName(path);
    m_file = std::fopen(native.constData(), append ? "ab" : "wb");
    return m_file != nullptr;
}

void COneByteFile::Close()
{
    if (m_file) {
        if (std::fclose(m_file) != 0)
            m_failed = true;
        m_file = nullptr;
    }
}

bool COneByteFile::WriteBytes(const char *data, size_t size)
{
    if (!m_file)
        return false;
    size_t written;
    if (m_mode == Binary) {
        written = std::fwrite(data, 1, size, m_file);
        if (written != size)
            m_failed = true;
        return written == size;
    }
    m_buffer.clear();
    m_buffer.reserve(size + size / 16);
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == '\n')
            m_buffer.push_back('\r');
        m_buffer.push_back(data[i]);
    }
    written = std::fwrite(m_buffer.data(), 1, m_buffer.size(), m_file);
    if (written != m_buffer.size())
        m_failed = true;
    return written == m_buffer.size();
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
    if (std::fflush(m_file) != 0) {
        m_failed = true;
        return false;
    }
    return true;
}
