#pragma once
// The table options a .frm header keeps, which SHOW CREATE TABLE prints after the engine:
//   18-21 MAX_ROWS, 22-25 MIN_ROWS, 34-37 AVG_ROW_LENGTH (32 bits each);
//   30-31 the option bits (PACK_KEYS=1 or 0, CHECKSUM, DELAY_KEY_WRITE, STATS_PERSISTENT=1
//         or 0, and bits the server sets itself);
//   39    bits 2-3 PAGE_CHECKSUM (0 not given, 1 no, 2 yes);
//   40    ROW_FORMAT (0 not given; FIXED, DYNAMIC, COMPRESSED, REDUNDANT, COMPACT, PAGE);
//   42-43 STATS_SAMPLE_PAGES, 44 STATS_AUTO_RECALC (0 not given, 1 on, 2 off);
//   62-63 KEY_BLOCK_SIZE.
// The extra section's key flags (frm_extra_section.h) mark the keys that are IGNORED.
#include <QString>
#include <cstdint>

class CTableDefinition;

struct CFrmTableOptions
{
    uint32_t maxRows = 0;
    uint32_t minRows = 0;
    uint32_t avgRowLength = 0;
    int optionBits = 0;
    int pageChecksum = 0;
    int rowFormat = 0;
    int statsSamplePages = 0;
    int statsAutoRecalc = 0;
    int keyBlockSize = 0;
};

// The option bits that a CREATE states (the others the server sets by itself).
inline constexpr int kTableOptionPackKeys = 0x0002;
inline constexpr int kTableOptionChecksum = 0x0020;
inline constexpr int kTableOptionDelayKeyWrite = 0x0040;
inline constexpr int kTableOptionNoPackKeys = 0x0080;
inline constexpr int kTableOptionStatsPersistent = 0x1000;
inline constexpr int kTableOptionNoStatsPersistent = 0x2000;
// The three-way choices of bytes 39 and 44.
inline constexpr int kTableChoiceYes = 2;
inline constexpr int kTableChoiceNo = 1;
inline constexpr int kStatsAutoRecalcOn = 1;
inline constexpr int kStatsAutoRecalcOff = 2;

// The ROW_FORMAT word of byte 40's value; null for 0 and values the server does not name.
const char *RowFormatName(int rowFormat);

// Reads the options of the .frm image bytes[0, n) into the definition, and marks its keys
// (already read) that the extra section flags IGNORED. A file of MySQL 4.0 or older, or
// one without a header, gives no options.
void ReadTableOptions(const unsigned char *bytes, int64_t n, CTableDefinition &definition);
void ReadTableOptions(const QString &frmPath, CTableDefinition &definition);
