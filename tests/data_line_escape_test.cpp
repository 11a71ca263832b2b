// The escaping of data-line fields over values of every length and mix of bytes, against the
// plain byte-by-byte rule: \ , CR LF and the zero byte get a backslash (CR as \r, LF as \n,
// zero as \0); every other byte stays.
#include "saving/data_line_sink.h"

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
