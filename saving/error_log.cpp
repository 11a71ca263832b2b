/*
 * Writes a save run's log through a C stdio file, turning each text into UTF-16 little-endian
 * bytes itself and flushing after every write. Writes fail until Open succeeds. Close may be
 * repeated, and the destructor calls it.
 */
#include "saving/error_log.h"

#include <QFile>
#include <string>

CErrorLog::~CErrorLog()
{
    Close();
}

bool CErrorLog::Open(const QString &path)
{
    // Reopening closes the previous file first, so one object never holds two handles.
    Close();
    m_path = path;
    m_file = std::fopen(QFile::encodeName(path).constData(), "w+b");
    return m_file != nullptr;
}

void CErrorLog::Close()
{
    if (m_file) {
        std::fclose(m_file);
        m_file = nullptr;
    }
}

bool CErrorLog::Write(const QString &text)
{
    if (!m_file)
        return false;
    std::string bytes;
    bytes.reserve(static_cast<size_t>(text.size()) * 2);
    for (QChar c : text) {
        const char16_t unit = c.unicode();
        // Low byte first: 'A' (0x0041) becomes the bytes 41 00.
        bytes.push_back(static_cast<char>(unit & 0xFF));
        bytes.push_back(static_cast<char>(unit >> 8));
    }
    // A short write reports false, but the bytes already written stay in the file.
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), m_file) == bytes.size();
    // Flushed at once: the log is opened from the dialog while a run may still be going on.
    std::fflush(m_file);
    return ok;
}

bool CErrorLog::AppendFailure(const QString &text)
{
    return Write(text + QStringLiteral("\r\n"));
}

bool CErrorLog::AppendStopEntry(const QString &tableName)
{
    return Write(tableName + QStringLiteral(" : Saving Aborted"));
}
