#include "tablefiles/values/fixed_binary_value.h"

#include "platform/byte_order.h"
#include "tablefiles/definition/frm_data_types.h"

#include <cstdio>
#include <cstring>

namespace {

// A UUID's five segments: where each lies in text order and where the row keeps it when
// reversed (the node first, the low time last).
struct UuidSegment
{
    int textAt;
    int storedAt;
    int length;
};
const UuidSegment kUuidSegments[] = {{0, 12, 4}, {4, 10, 2}, {6, 8, 2}, {8, 6, 2}, {10, 0, 6}};

// A reversed value has the variant bits 10 in its byte 6 and a version from 1 to 8 in the
// top of byte 8: the server's own test for a stored value to put back in text order.
bool StoredReversed(const unsigned char *stored)
{
    const int version = static_cast<signed char>(stored[8]);
    return (stored[6] & 0x80) != 0 && ((-version) & 0x80) != 0;
}

std::string Ipv4Text(const unsigned char *b)
{
    char text[16];
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", b[0], b[1], b[2], b[3]);
    return text;
}

// The longest run of zero words (the first of equal runs) becomes "::"; an address whose
// first six words are zero, or five zero words and ffff, ends in its IPv4 form.
std::string Ipv6Text(const unsigned char *b)
{
    unsigned words[8];
    for (int i = 0; i < 8; ++i)
        words[i] = unsigned(byte_order::LoadBe(b + 2 * i, 2));
    int gapAt = -1, gapLength = 0;
    for (int i = 0; i < 8;) {
        if (words[i] != 0) {
            ++i;
            continue;
        }
        int j = i;
        while (j < 8 && words[j] == 0)
            ++j;
        if (j - i > gapLength) {
            gapAt = i;
            gapLength = j - i;
        }
        i = j;
    }
    std::string text;
    char word[8];
    for (int i = 0; i < 8; ++i) {
        if (i == gapAt) {
            text += i == 0 ? "::" : ":";
            i += gapLength - 1;
        } else if (i == 6 && gapAt == 0 && (gapLength == 6 || (gapLength == 5 && words[5] == 0xFFFF))) {
            return text + Ipv4Text(b + 12);
        } else {
            std::snprintf(word, sizeof word, "%x", words[i]);
            text += word;
            if (i != 7)
                text += ':';
        }
    }
    return text;
}

std::string UuidText(const unsigned char *b)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            text += '-';
        text += digits[b[i] >> 4];
        text += digits[b[i] & 0x0F];
    }
    return text;
}

} // namespace

void FixedBinaryLoadForm(int kind, const unsigned char *stored, unsigned char *out)
{
    const bool uuid = kind == FixedBinaryUuid || kind == FixedBinaryUuidAlwaysSwapped;
    if (uuid && (kind == FixedBinaryUuidAlwaysSwapped || StoredReversed(stored))) {
        for (const UuidSegment &s : kUuidSegments)
            std::memcpy(out + s.textAt, stored + s.storedAt, size_t(s.length));
        return;
    }
    std::memcpy(out, stored, size_t(FixedBinaryWidth(kind)));
}

std::string FixedBinaryText(int kind, const unsigned char *value)
{
    switch (kind) {
    case FixedBinaryInet6: return Ipv6Text(value);
    case FixedBinaryUuid:
    case FixedBinaryUuidAlwaysSwapped: return UuidText(value);
    case FixedBinaryInet4: return Ipv4Text(value);
    default: return std::string();
    }
}
