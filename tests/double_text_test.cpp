// The DOUBLE value text: the fast integer route must give exactly the text of the general
// route (fixed-point text to ten decimals, checked by reading it back) for every value.
#include "tablefiles/values/value_texts.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <random>
#include <string>

namespace {

// The general route, written out plainly.
std::string Reference(double x)
{
    char buffer[512];
    if (!std::isfinite(x)) {
        const auto r = std::to_chars(buffer, buffer + sizeof buffer, x);
        return std::string(buffer, r.ptr);
    }
    const double a = std::fabs(x);
    const auto fixed = std::to_chars(buffer, buffer + sizeof buffer, a, std::chars_format::fixed, 10);
    std::string t(buffer, fixed.ptr);
    if (a < 1.0 && !t.empty() && t[0] == '0')
        t.erase(0, 1);
    if (x < 0)
        t.insert(t.begin(), '-');
    if (!t.empty() && t[0] != '.')
        while (!t.empty() && t.back() == '0')
            t.pop_back();
    t += "00";
    const bool negative = t[0] == '-';
    double back = 0;
    const auto r = std::from_chars(t.data() + (negative ? 1 : 0), t.data() + t.size(), back);
    if (r.ec == std::errc() && r.ptr == t.data() + t.size() && (negative ? -back : back) == x)
        return t;
    const auto shortest = std::to_chars(buffer, buffer + sizeof buffer, x);
    return std::string(buffer, shortest.ptr);
}

std::string Ours(double x)
{
    unsigned char bytes[8];
    std::memcpy(bytes, &x, 8);
    std::string out = "<";
    FormatDouble(out, bytes);
    return out.substr(1);
}

void ExpectSame(double x)
{
    ASSERT_EQ(Ours(x), Reference(x)) << "value " << std::hexfloat << x;
}

} // namespace

TEST(DoubleText, ChosenValuesMatchTheGeneralRoute)
{
    const double values[] = {
        0.0, -0.0, 1.0, -1.0, 0.5, -0.5, 0.1, 1.0 / 3, 2.0 / 3, 1e-10, 5e-11, 4e-11, 1.0 / 2048, 3.0 / 2048,
        -3.0 / 2048, 0.00048828125, 123456.789, 1e15, 9007199254740993.0, 9.2233720368547e18,
        9.3e18, 1e19, 1e300, 1e-300, 4.9e-324, 2.2250738585072014e-308, std::ldexp(1.0, -74),
        std::ldexp(1.5, -75), std::ldexp(1.5, -80), std::ldexp(1.0, 62), std::ldexp(1.75, 62), std::ldexp(1.0, 63),
        0.30000000000000004, 333333.3333333333, 99999.99999999995, 0.99999999995, 0.99999999994999,
        std::nextafter(1.0, 0.0), std::nextafter(1.0, 2.0), 1234.5678901234, -98765.4321,
    };
    for (double v : values)
        ExpectSame(v);
}

TEST(DoubleText, ManyValuesMatchTheGeneralRoute)
{
    std::mt19937_64 random(20261214);
    // Any bit pattern (every exponent, NaN and infinities included).
    for (int i = 0; i < 200000; ++i) {
        const uint64_t bits = random();
        double x;
        std::memcpy(&x, &bits, 8);
        ExpectSame(x);
    }
    // Values of everyday tables: quotients, money, measurements, over several magnitudes.
    for (int k = 1; k <= 100000; ++k) {
        ExpectSame(k / 3.0);
        ExpectSame(-k / 7.0);
        ExpectSame(k / 100.0);
        ExpectSame(k / 2048.0);
        ExpectSame(k * 1e-7);
        ExpectSame(static_cast<double>(random() % 1000000000) / 1e6);
    }
    // Within a few units of the last place around ten-decimal values.
    for (int k = 0; k < 20000; ++k) {
        double x = static_cast<double>(random() % 100000000000ULL) / 1e10 * std::pow(10.0, int(random() % 12));
        for (int step = 0; step < 5; ++step) {
            ExpectSame(x);
            x = std::nextafter(x, 1e308);
        }
    }
}
