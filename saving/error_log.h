#pragma once
// "ErrorLog.txt" of a save run: 16-bit little-endian code units, no byte-order mark, nothing
// before the first entry. Entries are appended in the order the events happen:
//  - a failure entry: the failure text followed by CR LF;
//  - a stop entry: a table name followed by " : Saving Aborted", with no line end.
// A log that could not be opened is never written to; the writes then report false.
#include <QString>
#include <cstdio>

class CErrorLog
{
public:
    CErrorLog() = default;
    ~CErrorLog();
    CErrorLog(const CErrorLog &) = delete;
    CErrorLog &operator=(const CErrorLog &) = delete;

    // Creates the file anew (an older log is truncated), read-write, binary.
    bool Open(const QString &path);
    bool IsOpen() const { return m_file != nullptr; }
    void Close();
    const QString &path() const { return m_path; }

    // Appends the text's UTF-16 code units, little-endian, as they are.
    bool Write(const QString &text);
    // The failure text and CR LF.
    bool AppendFailure(const QString &text);
    // The table name and " : Saving Aborted", no line end.
    bool AppendStopEntry(const QString &tableName);

private:
    std::FILE *m_file = nullptr;
    QString m_path;
};
