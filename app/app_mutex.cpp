#include "app/app_mutex.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

CAppMutex::CAppMutex()
{
    // A socket bound to a name in the abstract namespace: a kernel object that lives
    // exactly as long as the process holds it, and leaves nothing behind after a crash.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const size_t length = std::min(std::strlen(kAppMutexName), sizeof(address.sun_path) - 1);
    std::memcpy(address.sun_path + 1, kAppMutexName, length); // sun_path[0] == 0: abstract
    const auto size = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + length);
    // When another instance holds the name the bind fails; that is not examined.
    (void)::bind(fd, reinterpret_cast<sockaddr *>(&address), size);
    m_handle = fd;
}

CAppMutex::~CAppMutex()
{
    if (m_handle >= 0)
        ::close(m_handle);
    m_handle = -1;
}
