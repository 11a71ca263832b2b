/*
 * Turns a decoded row into a 64-bit digest of all its values plus one hash per checked unique key,
 * so rows can be compared without keeping their values. UniqueKeyParts runs once per definition
 * and maps each column to the key parts it feeds. A CRowDigestBuilder built on that mapping must
 * outlive nothing it refers to: it keeps a reference to the parts. Per row it takes Begin, then
 * one Value, Null or NoValue per column in column order, then Finish. KeyValueText later reads
 * back the key bytes Finish stored, to show a clashing key's value.
 */
#include "tablefiles/decode/row_digest.h"

#include "tablefiles/definition/table_definition.h"

#include <cstring>
#include <algorithm>

namespace {

// Bytes of a key part kept for the report.
constexpr size_t kDigestShownPartBytes = 48;

constexpr uint64_t kDigestMultiplier = 0x9E3779B97F4A7C15ULL;
constexpr uint64_t kDigestOffset = 0xC2B2AE3D27D4EB4FULL;

// The finishing step: every input bit reaches every output bit, so it is applied to the row hash,
// to each part's hash and to each key's chained hash.
uint64_t DigestMix(uint64_t x)
{
    x ^= x >> 33;
    x *= 0xFF51AFD7ED558CCDULL;
    x ^= x >> 33;
    x *= 0xC4CEB9FE1A85EC53ULL;
    x ^= x >> 33;
    return x;
}

uint64_t DigestRotate(uint64_t x, int by)
{
    return (x << by) | (x >> (64 - by));
}

// A 64-bit hash fed eight bytes at a time (finished by DigestMix).
inline uint64_t DigestWord(uint64_t h, uint64_t word)
{
    return DigestRotate((h ^ word) * kDigestMultiplier, 29) + kDigestOffset;
}

// Values of 32 bytes or more go through four lanes folded back into h, then whole 8-byte words,
// then one last word. For example, 40 bytes take one lane round, one word and an empty tail. The
// last word also carries the value's length, so "a" and "a\0" differ.
uint64_t DigestBytes(uint64_t h, std::string_view bytes)
{
    const char *p = bytes.data();
    size_t n = bytes.size();
    if (n >= 32) {
        // Four independent lanes: a long value is hashed at the multiplier's throughput,
        // not its latency.
        uint64_t lanes[4] = {h, h + kDigestMultiplier, h ^ kDigestOffset, h - kDigestMultiplier};
        for (; n >= 32; n -= 32, p += 32) {
            uint64_t words[4];
            std::memcpy(words, p, 32);
            for (int i = 0; i < 4; ++i)
                lanes[i] = DigestWord(lanes[i], words[i]);
        }
        h = DigestWord(DigestWord(DigestWord(DigestWord(h, lanes[0]), lanes[1]), lanes[2]), lanes[3]);
    }
    for (; n >= 8; n -= 8, p += 8) {
        uint64_t word;
        std::memcpy(&word, p, 8);
        h = DigestWord(h, word);
    }
    uint64_t tail = 0;
    if (n != 0)
        std::memcpy(&tail, p, n);
    return DigestWord(h, tail ^ (uint64_t(bytes.size()) << 56) ^ bytes.size());
}

bool IsStringColumn(int type)
{
    return type == MYSQL_TYPE_STRING || IsDynamicType(type);
}

} // namespace

// Field numbers in a key are 1-based; a key naming a column outside the definition is skipped
// whole. Keys with 2 and 1 parts give partStart {0, 2, 3}.
CUniqueKeyParts UniqueKeyParts(const CTableDefinition &definition)
{
    CUniqueKeyParts parts;
    std::vector<const COLUMNINFO *> columns;
    for (const COLUMNINFO &c : definition.m_columns)
        columns.push_back(&c);
    parts.byColumn.resize(columns.size());
    int total = 0;
    for (const FrmKey &key : definition.m_keys) {
        // The limit counts keys taken, not keys seen, so skipped keys do not use up places.
        if (static_cast<int>(parts.names.size()) == kMaxCheckedKeys)
            break;
        if (!key.IsUnique() || key.IsFulltext() || key.IsSpatial() || key.fields.empty())
            continue;
        bool known = true;
        for (int field : key.fields)
            known = known && field >= 1 && field <= static_cast<int>(columns.size());
        if (!known)
            continue;
        const int index = static_cast<int>(parts.names.size());
        for (size_t j = 0; j < key.fields.size(); ++j) {
            const size_t column = static_cast<size_t>(key.fields[j] - 1);
            const int length = j < key.partLengths.size() ? key.partLengths[j] : 0;
            // A prefix of a string's bytes; the server counts a prefix in characters, which
            // is never fewer bytes, so values told apart here may be one to the server (a
            // clash left unreported), never the other way.
            const int prefix = IsStringColumn(columns[column]->nType) && length > 0 ? length : 0;
            parts.byColumn[column].push_back(CUniqueKeyParts::Part{index, static_cast<int>(j), prefix});
        }
        parts.names.push_back(key.name);
        parts.partStart.push_back(total);
        total += static_cast<int>(key.fields.size());
    }
    // partStart is either empty or one longer than names; the builder and Finish read the closing
    // total.
    if (!parts.names.empty())
        parts.partStart.push_back(total);
    return parts;
}

CRowDigestBuilder::CRowDigestBuilder(const CUniqueKeyParts &parts) : m_parts(parts)
{
    const size_t total = parts.partStart.empty() ? 0 : static_cast<size_t>(parts.partStart.back());
    m_partHashes.resize(total);
    m_partBytes.resize(total);
}

void CRowDigestBuilder::Begin()
{
    m_nColumn = 0;
    m_bChecked = true;
    m_row = kDigestOffset;
    // A part hash of 0 means no value, so it must be cleared for every row. m_partBytes need not
    // be cleared: it is only read where a hash was set for this row.
    std::fill(m_partHashes.begin(), m_partHashes.end(), 0);
}

void CRowDigestBuilder::Column(unsigned char tag, std::string_view bytes)
{
    // The tag and the column's place go in first, so a NULL in one column differs from a NULL in
    // another and from an empty value. Only a value's bytes are hashed after it.
    m_row = DigestWord(m_row, uint64_t(tag) << 56 | m_nColumn);
    if (tag == 'v')
        m_row = DigestBytes(m_row, bytes);
    // A column past the definition still changes the row hash, but it feeds no key; Finish then
    // marks the row unchecked.
    if (m_nColumn < m_parts.byColumn.size()) {
        for (const CUniqueKeyParts::Part &part : m_parts.byColumn[m_nColumn]) {
            const size_t at = static_cast<size_t>(m_parts.partStart[static_cast<size_t>(part.key)] + part.part);
            if (tag != 'v') {
                m_partHashes[at] = 0;
                continue;
            }
            const std::string_view held =
                part.prefix > 0 ? bytes.substr(0, static_cast<size_t>(part.prefix)) : bytes;
            // Seeding with the part's place makes the same bytes hash differently in different
            // parts. The | 1 keeps a real value's hash from being 0, which means NULL or no value.
            m_partHashes[at] = DigestMix(DigestBytes(kDigestMultiplier + at, held)) | 1;
            m_partBytes[at].assign(held.substr(0, kDigestShownPartBytes));
        }
    }
    ++m_nColumn;
}

void CRowDigestBuilder::Value(std::string_view saved)
{
    Column('v', saved);
}

void CRowDigestBuilder::Null()
{
    Column('n', {});
}

void CRowDigestBuilder::NoValue()
{
    Column('x', {});
}

CRowDigest CRowDigestBuilder::Finish()
{
    CRowDigest digest;
    // A row handed on in chunks, or with a count of values other than the column count, is left
    // with row and keys at 0.
    digest.checked = m_bChecked && m_nColumn == m_parts.byColumn.size();
    if (!digest.checked)
        return digest;
    digest.row = DigestMix(m_row);
    for (size_t key = 0; key < m_parts.names.size(); ++key) {
        uint64_t value = DigestMix(key + 1);
        const size_t from = static_cast<size_t>(m_parts.partStart[key]);
        const size_t to = static_cast<size_t>(m_parts.partStart[key + 1]);
        for (size_t at = from; at < to && value != 0; ++at)
            value = m_partHashes[at] == 0 ? 0 : DigestMix(value ^ m_partHashes[at]) | 1;
        digest.keys[key] = value;
        if (value == 0)
            continue;
        for (size_t at = from; at < to; ++at) {
            // The length is at most kDigestShownPartBytes, so it fits in one byte. Only keys with
            // a value add bytes.
            digest.keyBytes.push_back(static_cast<char>(m_partBytes[at].size()));
            digest.keyBytes.append(m_partBytes[at]);
        }
    }
    return digest;
}

// Expects a key the row has a value for (digest.keys[key] != 0), since only those keys' parts are
// in keyBytes.
std::string KeyValueText(const CUniqueKeyParts &parts, const CRowDigest &digest, int key)
{
    const std::string &keyBytes = digest.keyBytes;
    // keyBytes holds the parts of the keys the row has a value for, in key order.
    size_t at = 0;
    for (int k = 0; k < key; ++k) {
        if (digest.keys[k] == 0)
            continue;
        for (int j = parts.partStart[static_cast<size_t>(k)]; j < parts.partStart[static_cast<size_t>(k) + 1]; ++j)
            at += 1 + static_cast<unsigned char>(keyBytes[at]);
    }
    std::string text;
    for (int j = parts.partStart[static_cast<size_t>(key)]; j < parts.partStart[static_cast<size_t>(key) + 1]; ++j) {
        const size_t n = static_cast<unsigned char>(keyBytes[at]);
        const std::string_view part(keyBytes.data() + at + 1, n);
        at += 1 + n;
        if (!text.empty())
            text += ", ";
        bool printable = true;
        for (char c : part)
            printable = printable && c >= 0x20 && c < 0x7F;
        // For example, it's becomes 'it''s', and the bytes 0x01 0xFF become X'01FF'.
        if (printable) {
            text += '\'';
            for (char c : part) {
                if (c == '\'')
                    text += '\'';
                text += c;
            }
            text += '\'';
        } else {
            static const char kHex[] = "0123456789ABCDEF";
            text += "X'";
            for (char c : part) {
                text += kHex[static_cast<unsigned char>(c) >> 4];
                text += kHex[static_cast<unsigned char>(c) & 15];
            }
            text += '\'';
        }
        if (n == kDigestShownPartBytes)
            text += "...";
    }
    return text;
}
