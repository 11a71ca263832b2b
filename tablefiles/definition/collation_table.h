#pragma once
// The server's collations by the number a .frm file stores for a column or a table: the
// character set, the collation's name and the most bytes one character takes. The list is
// MariaDB's collations (which keep MySQL 5.x's numbers, and number the UCA 14.0.0 family
// from 2048) and those that MySQL 8 numbered and MariaDB does not have, so a save needs no
// server to name them.
#include <QString>
#include <cstdint>

struct CCollationInfo
{
    uint16_t number;
    const char *charset;   // as the server names it (utf8mb3, utf8mb4, latin1, binary, ...)
    const char *collation;
    int maxBytes;          // bytes of the widest character (1 to 4)
    bool isDefault;        // the character set's default collation
};

// latin1_swedish_ci, latin1's default.
inline constexpr int kLatin1DefaultCollation = 8;

// The collation of a number, or null for 0 and numbers the list does not hold.
const CCollationInfo *FindCollation(int number);

// True for a number other than 0 (the file did not say) that the list does not hold: no
// server this program knows gave it, so the bytes' character set is not known.
bool IsUnknownCollation(int number);

// Every entry, in number order (for tests).
const CCollationInfo *CollationTable(int *count);

// The table's default collation number from a .frm file's header (low byte 38, high byte
// 41); 0 when the file cannot be read or does not say.
int ReadFrmTableCollation(const QString &frmPath);
