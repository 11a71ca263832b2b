#pragma once
// The server writes new TIME, DATETIME and TIMESTAMP columns in the format its global
// mysql56_temporal_format names (ON: MySQL 5.6's, as MariaDB's default and real folders
// have; OFF: MariaDB's own, the test server's setting). This holds the setting at one value
// for a scope and puts the previous value back when the scope ends, however it ends, so that
// a failing case leaves the server as every other suite expects it.
#include <QString>

struct TestServer;

class CTemporalFormatSetting
{
public:
    // Sets the global to on; Ok() says whether the server took it (error names why not).
    CTemporalFormatSetting(const TestServer &server, bool on);
    ~CTemporalFormatSetting();
    CTemporalFormatSetting(const CTemporalFormatSetting &) = delete;
    CTemporalFormatSetting &operator=(const CTemporalFormatSetting &) = delete;

    bool Ok() const { return m_ok; }
    const QString &Error() const { return m_error; }

private:
    const TestServer &m_server;
    QString m_previous; // "1" or "0"; empty when it could not be read
    bool m_ok = false;
    QString m_error;
};
