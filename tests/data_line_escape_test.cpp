// The escaping of data-line fields over values of every length and mix of bytes, against the
// plain byte-by-byte rule: \ , CR LF and the zero byte get a backslash (CR as \r, LF as \n,
// zero as \0); every other byte stays. Also for a long value handed over in chunks.
#include "saving/data_line_sink.h"
#include "support/test_env.h"

#include <QFile>
#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

std::string Plain(const std::string &value)
{
    std::string out;
    for (char c : value) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case ',': out += "\\,"; break;
        case '\r': out += "\\r"; break;
        case '\n': out += "\\n"; break;
        case '\0': out += "\\0"; break;
        default: out += c;
        }
    }
    return out;
}

} // namespace

TEST(DataLineEscape, EveryLengthAndMixMatchesThePlainRule)
{
    std::mt19937 random(1214);
    const std::string special("\\,\r\n\0", 5);
    for (int length = 0; length <= 80; ++length) {
        for (int density : {0, 1, 5, 50, 100}) { // percent of bytes that need an escape
            for (int round = 0; round < 20; ++round) {
                std::string value;
                for (int i = 0; i < length; ++i) {
                    if (static_cast<int>(random() % 100) < density)
                        value += special[random() % special.size()];
                    else
                        value += static_cast<char>(random() % 256);
                }
                std::string out = "head,";
                CDataLineSink::AppendEscaped(out, value);
                ASSERT_EQ(out, "head," + Plain(value)) << "length " << length << " density " << density;
            }
        }
    }
    // A large value with an escape only at its very end, and one made of escapes only.
    std::string tail(100000, 'x');
    tail += '\n';
    std::string out;
    CDataLineSink::AppendEscaped(out, tail);
    EXPECT_EQ(out, Plain(tail));
    const std::string dense(4096, '\0');
    out.clear();
    CDataLineSink::AppendEscaped(out, dense);
    EXPECT_EQ(out, Plain(dense));
}

// A long value handed over in chunks: the line in the file is the one a whole value makes
// (escapes at the chunk edges included), though it went out in pieces; a row given up after
// part of its line went out is ended there and counted lost, and the next line is whole.
TEST(DataLineEscape, LongValueInChunksMakesTheSameLine)
{
    ScopedTempDir dir;
    const QString path = dir.path() + "/lines";
    COneByteFile file;
    ASSERT_TRUE(file.Open(path, COneByteFile::Binary));
    CDataLineSink sink(&file);

    std::mt19937 random(77);
    std::string value;
    for (int i = 0; i < 3 * 1048576 + 5; ++i)
        value += static_cast<char>(random() % 8 == 0 ? "\\,\r\n"[random() % 4] : random() % 256);
    sink.BeginRow(0);
    sink.Value("1", "1", CellKind::Rendered);
    sink.BeginValue("BLOB", CellKind::Binary);
    for (size_t at = 0; at < value.size(); at += 65536)
        sink.ValuePart(std::string_view(value).substr(at, 65536));
    sink.EndValue();
    sink.Null("NULL");
    sink.EndRow();

    sink.BeginRow(1);
    sink.BeginValue("BLOB", CellKind::Binary);
    sink.ValuePart(std::string(2 * 1048576, 'y'));
    sink.AbandonRow();
    sink.BeginRow(2);
    sink.Value("last", "last", CellKind::Text);
    sink.EndRow();
    file.Close();

    EXPECT_EQ(sink.linesWritten(), 2);
    EXPECT_EQ(sink.linesLost(), 1);
    const std::string expected =
        "1," + Plain(value) + ",\\N\r\n" + std::string(2 * 1048576, 'y') + "\r\n" + "last\r\n";
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray bytes = written.readAll();
    EXPECT_EQ(static_cast<size_t>(bytes.size()), expected.size());
    EXPECT_TRUE(std::string(bytes.constData(), static_cast<size_t>(bytes.size())) == expected);
    EXPECT_EQ(sink.lineBytes(), static_cast<long long>(expected.size()));
}
