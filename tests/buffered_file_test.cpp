// The one-byte writers gather their writes in a buffer of their own: what reaches the disk is
// the same bytes as before, and a write the disk refuses is still reported.
#include "platform/file_names.h"
#include "platform/text_file.h"
#include "support/test_env.h"

#include <QFile>
#include <QFileInfo>
#include <string>

namespace {

QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

} // namespace

TEST(BufferedFile, ManyWritesReachTheDiskInOrderInBothModes)
{
    ScopedTempDir dir;
    // Lines of every length up to past the buffer, so some writes straddle a buffer flush
    // and one is larger than the whole buffer.
    std::string expectedBinary;
    std::string expectedText;
    std::vector<std::string> writes;
    for (int i = 0; i < 5000; ++i)
        writes.push_back(std::string(static_cast<size_t>(i % 97), char('a' + i % 26)) + "\n\r\n" + std::to_string(i));
    writes.push_back(std::string(700000, 'x') + "\n");
    writes.push_back(std::string("\0\n\n", 3));
    for (const std::string &w : writes) {
        expectedBinary += w;
        for (char c : w) {
            if (c == '\n')
                expectedText += '\r';
            expectedText += c;
        }
    }
    for (const auto mode : {COneByteFile::Binary, COneByteFile::Text}) {
        const QString path = PathJoin(dir.path(), mode == COneByteFile::Binary ? "b" : "t");
        COneByteFile f;
        ASSERT_TRUE(f.Open(path, mode));
        for (const std::string &w : writes)
            ASSERT_TRUE(f.WriteBytes(w));
        // Flush hands every byte to the file while it stays open.
        ASSERT_TRUE(f.Flush());
        const std::string &expected = mode == COneByteFile::Binary ? expectedBinary : expectedText;
        EXPECT_EQ(QFileInfo(path).size(), static_cast<qint64>(expected.size()));
        ASSERT_TRUE(f.WriteBytes("end\n"));
        f.Close();
        EXPECT_FALSE(f.failed());
        EXPECT_EQ(f.lostWrites(), 0);
        EXPECT_EQ(ReadAll(path),
                  QByteArray::fromStdString(expected + (mode == COneByteFile::Binary ? "end\n" : "end\r\n")));
    }
}

TEST(BufferedFile, WritesTheDiskRefusesAreCounted)
{
    if (!QFileInfo::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full on this system";
    COneByteFile f;
    ASSERT_TRUE(f.Open("/dev/full", COneByteFile::Binary, true));
    // Small writes wait in the buffer; the one that sends it learns of the failure.
    const std::string line(1000, 'x');
    long long accepted = 0;
    long long refused = 0;
    for (int i = 0; i < 1000; ++i) {
        if (f.WriteBytes(line))
            ++accepted;
        else
            ++refused;
    }
    EXPECT_GE(refused, 1);
    EXPECT_TRUE(f.failed());
    f.Close();
    // Every accepted write whose bytes never reached the disk is counted as lost.
    EXPECT_EQ(f.lostWrites(), accepted);
}
