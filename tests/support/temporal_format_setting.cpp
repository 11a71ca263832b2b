/*
 * The constructor records the current global mysql56_temporal_format, then sets it. The destructor
 * sets it back, mapping "1" to ON and any other recorded text to OFF.
 */
#include "support/temporal_format_setting.h"

#include "support/test_env.h"

CTemporalFormatSetting::CTemporalFormatSetting(const TestServer &server, bool on) : m_server(server)
{
    m_previous = server.Query(QStringLiteral("SELECT @@GLOBAL.mysql56_temporal_format;"), QString(), &m_error).value(0);
    // If the value could not be read, nothing is set: Ok() stays false and the destructor has
    // nothing to restore.
    if (m_previous.isEmpty())
        return;
    m_ok = server.Exec(QStringLiteral("SET GLOBAL mysql56_temporal_format=%1;").arg(on ? "ON" : "OFF"), QString(),
                       &m_error);
}

CTemporalFormatSetting::~CTemporalFormatSetting()
{
    if (!m_previous.isEmpty())
        m_server.Exec(QStringLiteral("SET GLOBAL mysql56_temporal_format=%1;").arg(m_previous == "1" ? "ON" : "OFF"));
}
