#pragma once
// One ODBC connection (its environment and connection handles) shared by the connection
// wrapper and every recordset wrapper built on it. It also owns the statement handles
// allocated on it: closing the connection frees them all and starts a new generation, so
// a recordset holding a handle of an older generation knows it is gone.
#include <QString>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

// The text and server error number of an ODBC failure.
struct OdbcError
{
    QString text;
    int nativeError = 0;
    // The statement never left this program (it is longer than the server takes), so the
    // connection is as good as before.
    bool notSent = false;
};

class COdbcConnection
{
public:
    COdbcConnection() = default;
    ~COdbcConnection();

    COdbcConnection(const COdbcConnection &) = delete;
    COdbcConnection &operator=(const COdbcConnection &) = delete;

    // Connects with a complete connection string (credentials included; not kept).
    // loginTimeout 0 leaves the driver's default.
    bool Connect(const std::string &connection, int loginTimeout, OdbcError &error);
    void Disconnect();
    bool IsConnected() const;

    // A statement handle on this connection and the generation it belongs to; nullptr with
    // error when the connection cannot give one (not connected, say).
    void *AllocStatement(std::uint64_t &generation, OdbcError &error);
    // Frees the handle unless its generation has ended (then it is already freed).
    void FreeStatement(void *statement, std::uint64_t generation);
    std::uint64_t Generation() const;

    // The longest statement the server's session takes, in bytes; 0 while unknown. A longer
    // one makes the server drop the connection, so it is refused before it is sent.
    long long MaxStatementBytes() const;
    void SetMaxStatementBytes(long long bytes);

private:
    bool EnsureHandles(OdbcError &error);

    mutable std::mutex m_mutex;
    void *m_hEnv = nullptr;
    void *m_hDbc = nullptr;
    bool m_bConnected = false;
    std::uint64_t m_nGeneration = 1;
    std::vector<void *> m_statements;
    long long m_nMaxStatementBytes = 0;
};

// The first diagnostic record of an ODBC handle (handleType: SQL_HANDLE_ENV, _DBC, _STMT).
OdbcError OdbcDiagnostic(short handleType, void *handle);
