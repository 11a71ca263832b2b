#include "tablefiles/datafile/raw_file.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

CRawFile::~CRawFile()
{
    Close();
}

bool CRawFile::Open(const QString &path)
{
    Close();
    const QByteArray native = QFile::encodeName(path);
    if (native.isEmpty())
        return false;
    // O_RDONLY is the whole point: the source files are evidence and stay as they are.
    int fd;
    do {
        fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return false;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    m_hFile = fd;
    m_llPosition = 0;
    return true;
}

int64_t CRawFile::Length() const
{
    if (m_hFile < 0)
        return 0;
    struct stat st;
    if (::fstat(m_hFile, &st) != 0)
        return 0;
    return static_cast<int64_t>(st.st_size);
}

bool CRawFile::Seek(int64_t position)
{
    if (m_hFile < 0 || position < 0) {
        m_llPosition = -1;
        return false;
    }
    const off_t reached = ::lseek(m_hFile, static_cast<off_t>(position), SEEK_SET);
    m_llPosition = reached < 0 ? -1 : static_cast<int64_t>(reached);
    return reached >= 0;
}

namespace {

// Reads until count bytes are in, the file ends or a read fails (an interrupted read is
// tried again); readSome(out, want, done) reads at most want bytes to out, done bytes into
// the request. Returns the bytes read.
template <typename ReadSome>
int64_t ReadFully(unsigned char *out, int64_t count, ReadSome readSome)
{
    int64_t done = 0;
    while (done < count) {
        const ssize_t n = readSome(out + done, static_cast<size_t>(count - done), done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (n == 0)
            break;
        done += n;
    }
    return done;
}

} // namespace

int64_t CRawFile::Read(void *buffer, int64_t count)
{
    if (m_hFile < 0 || buffer == nullptr || count <= 0)
        return 0;
    return ReadFully(static_cast<unsigned char *>(buffer), count,
                     [this](unsigned char *out, size_t want, int64_t) { return ::read(m_hFile, out, want); });
}

int64_t CRawFile::ReadAt(int64_t position, void *buffer, int64_t count) const
{
    if (m_hFile < 0 || buffer == nullptr || count <= 0 || position < 0)
        return 0;
    return ReadFully(static_cast<unsigned char *>(buffer), count, [this, position](unsigned char *out, size_t want, int64_t done) {
        return ::pread(m_hFile, out, want, static_cast<off_t>(position + done));
    });
}

void CRawFile::Close()
{
    if (m_hFile >= 0) {
        ::close(m_hFile);
        m_hFile = -1;
    }
}
