#pragma once
// A row told by its values: a 64-bit digest of every value, and one hash per unique key of
// the key's value. Two rows are the same row when their digests are; a digest holds no copy
// of the values, so many rows can be told apart in little memory (see unique_row_filter.h).
#include "tablefiles/decode/row_sink.h"

#include <QByteArray>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class CTableDefinition;

// The unique keys checked, at most this many (the first ones of the definition).
inline constexpr int kMaxCheckedKeys = 4;

// Which values of a row make up its unique keys' values.
struct CUniqueKeyParts
{
    struct Part
    {
        int key = 0;    // index into names
        int part = 0;   // its place in the key
        int prefix = 0; // bytes of a string value the key holds (0: all)
    };
    std::vector<QByteArray> names;           // the keys, as the .frm names them
    std::vector<int> partStart;              // per key, where its parts begin in a row's parts; then the total
    std::vector<std::vector<Part>> byColumn; // per column, the key parts it is
    bool Any() const { return !names.empty(); }
};

// The primary and unique keys of definition, whose rows a sink gets one value per column.
CUniqueKeyParts UniqueKeyParts(const CTableDefinition &definition);

struct CRowDigest
{
    uint64_t row = 0;
    // Per key: the value's hash; 0 when a part is NULL or has no value (the key does not
    // hold the row: the server lets such values repeat).
    uint64_t keys[kMaxCheckedKeys] = {0, 0, 0, 0};
    // The key parts' first bytes, for the report: per key and part a length byte and the
    // bytes.
    std::string keyBytes;
    // False for a row whose values were not all seen (a long value handed on in chunks, or
    // more or fewer values than columns): it is kept unchecked.
    bool checked = false;
};

// The text of key's value in the row of digest: the parts, quoted where they are printable
// ASCII, else in hex, each cut after its first bytes ("...").
std::string KeyValueText(const CUniqueKeyParts &parts, const CRowDigest &digest, int key);

// Builds a row's digest from the values a decoder hands a sink, in column order.
class CRowDigestBuilder
{
public:
    explicit CRowDigestBuilder(const CUniqueKeyParts &parts);
    void Begin();
    void Value(std::string_view saved);
    void Null();
    void NoValue();
    // A long value handed on in chunks: the row is not checked.
    void Unchecked() { m_bChecked = false; }
    CRowDigest Finish();

private:
    void Column(unsigned char tag, std::string_view bytes);

    const CUniqueKeyParts &m_parts;
    size_t m_nColumn = 0;
    bool m_bChecked = true;
    uint64_t m_row = 0;
    // Per key part (partStart[key] + part): the part's hash (0: none yet) and first bytes.
    std::vector<uint64_t> m_partHashes;
    std::vector<std::string> m_partBytes;
};
