#pragma once
// The keys of a table .frm, read as the server reads its key section: the section's counts,
// each key's header and parts, then the key names, each opened by 0xFF.
//
// A key part gives its 1-based field number in the low 14 bits of a 16-bit number (the high
// bit is always set), so a table of more than 255 columns has parts whose second byte is not
// 0x80. The names follow the last key's parts; the first key is the primary key exactly when
// its name is PRIMARY (a later key's name or comment may hold the word as well). The
// comments of the keys that have one follow the names. MariaDB
// keeps a unique key on long values (algorithm 5) as a hash in a hidden column of its own:
// one per such key, the last columns of the table.
#include <QByteArray>
#include <QtGlobal>

#include <vector>

class QIODevice;
struct FrmSections;

inline constexpr int kFrmKeyAlgorithmLongHash = 5;
// The algorithms a key can name in its USING clause (0: none named).
inline constexpr int kFrmKeyAlgorithmBtree = 1;
inline constexpr int kFrmKeyAlgorithmRtree = 2;
inline constexpr int kFrmKeyAlgorithmHash = 3;

// The key's flags as the server uses them (the file keeps the unique bit inverted).
inline constexpr int kFrmKeyUnique = 0x0001;
inline constexpr int kFrmKeyFulltext = 0x0080;
inline constexpr int kFrmKeySpatial = 0x0400;
// The key has a comment, kept after the names: two bytes of length, then its bytes.
inline constexpr int kFrmKeyUsesComment = 0x1000;
// The key was given a KEY_BLOCK_SIZE of its own (key header bytes 6-7).
inline constexpr int kFrmKeyUsesBlockSize = 0x8000;

struct FrmKey
{
    int algorithm = 0;
    int flags = 0;
    std::vector<int> fields; // 1-based field numbers of its parts, in key order
    // Per part, in the same order: the bytes of the column the key holds (a prefix when
    // fewer than the column's own; 0 when the file does not say), and whether the part is
    // sorted in descending order.
    std::vector<int> partLengths;
    std::vector<bool> partDescending;
    QByteArray name;
    QByteArray comment{};
    // MariaDB 10.6+: the optimizer does not use the key (read from the extra section).
    bool ignored = false;
    // Its own KEY_BLOCK_SIZE (with kFrmKeyUsesBlockSize), in bytes.
    int blockSize = 0;

    bool IsUnique() const { return (flags & kFrmKeyUnique) != 0; }
    bool IsFulltext() const { return (flags & kFrmKeyFulltext) != 0; }
    bool IsSpatial() const { return (flags & kFrmKeySpatial) != 0; }
};

struct FrmKeySection
{
    // False when the section counts no key, or its counts, parts and names do not hold
    // together (a damaged section, or one made without its counts): nothing is then known.
    bool read = false;
    std::vector<FrmKey> keys;

    bool FirstKeyIsPrimary() const { return !keys.empty() && keys.front().name == "PRIMARY"; }
    int LongHashKeyCount() const;
};

// The key section of the .frm image bytes[0, size), or of an open file.
FrmKeySection ReadFrmKeySection(const unsigned char *bytes, qint64 size, const FrmSections &sections);
FrmKeySection ReadFrmKeySection(QIODevice &file, const FrmSections &sections);
