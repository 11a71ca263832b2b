/*
 * Decodes the fixed records of a .MYI header held in a 4,096-byte buffer. Each Read* function
 * takes a position, fills one record from big-endian fields at fixed offsets and returns the
 * position after it, so callers chain them: base information, then each key definition with its
 * segments, then the column entries. ParseMyiHeader runs that chain after ReadMyiState has judged
 * the header, adds up column starts as it goes, and marks the result unusable when the poll flag
 * is cleared or the records run past the buffer or the file.
 */
#include "tablefiles/datafile/myi_header.h"

#include "platform/byte_order.h"

#include <QFile>
#include <cstring>

namespace {

// Bytes beyond the buffer read as zero: no reader ever leaves the 4,096 bytes.
inline unsigned Byte(const unsigned char *buffer, int64_t i)
{
    return byte_order::Byte(buffer, kMyiHeaderSize, i);
}

inline uint16_t Be16(const unsigned char *b, int64_t i)
{
    return byte_order::Be16(b, kMyiHeaderSize, i);
}

inline uint32_t Be32(const unsigned char *b, int64_t i)
{
    return byte_order::Be32(b, kMyiHeaderSize, i);
}

inline int64_t Be64(const unsigned char *b, int64_t i)
{
    return static_cast<int64_t>(byte_order::Be64(b, kMyiHeaderSize, i));
}

inline int32_t SignedByte(const unsigned char *b, int64_t i)
{
    // Sign-extends the byte, so 0xFF reads as -1.
    return static_cast<int8_t>(Byte(b, i));
}

} // namespace

int ReadBaseInfo(const unsigned char *b, int p, MYIBASEINFO &info)
{
    info.keyStart = Be64(b, p + 0);
    info.maxDataFileLength = Be64(b, p + 8);
    info.maxKeyFileLength = Be64(b, p + 16);
    info.records = Be32(b, p + 28);
    info.reloc = Be32(b, p + 36);
    info.meanRowLength = Be32(b, p + 40);
    info.recLength = Be32(b, p + 44);
    info.packRecLength = Be32(b, p + 48);
    info.minPackLength = Be32(b, p + 52);
    info.maxPackLength = Be32(b, p + 56);
    info.minBlockLength = Be32(b, p + 60);
    info.fields = Be32(b, p + 64);
    info.packFields = Be32(b, p + 68);
    info.recRefLength = SignedByte(b, p + 72);
    info.keyRefLength = SignedByte(b, p + 73);
    info.keys = SignedByte(b, p + 74);
    info.autoKey = SignedByte(b, p + 75);
    info.packBits = Be16(b, p + 76);
    info.blobs = Be16(b, p + 78);
    info.maxKeyBlockLength = Be16(b, p + 80);
    info.maxKeyLength = Be16(b, p + 82);
    info.extraAllocBytes = Be16(b, p + 84);
    info.extraAllocPercent = SignedByte(b, p + 86);
    info.raidType = SignedByte(b, p + 87);
    info.raidChunks = Be16(b, p + 88);
    info.raidChunkSize = Be32(b, p + 90);
    // Without a raid type the chunk fields are set to zero, whatever bytes the file holds there.
    if (info.raidType == 0) {
        info.raidChunks = 0;
        info.raidChunkSize = 0;
    }
    // The base information takes 100 bytes, the size that MyiBasePosition and the checks in
    // ParseMyiHeader and ReadStarts allow for.
    return p + 100;
}

int ReadKeyDef(const unsigned char *b, int p, MYIKEYDEF &def)
{
    def.keySegs = static_cast<uint8_t>(Byte(b, p + 0));
    def.flag = Be16(b, p + 2);
    def.keyAlg = static_cast<uint8_t>(Byte(b, p + 1));
    def.blockLength = Be16(b, p + 4);
    // Both of these are derived rather than stored: a 1,024-byte page gives an underflow length of
    // 341 and a size index of 0.
    def.underflowBlockLength = static_cast<uint16_t>(def.blockLength / 3);
    def.keyLength = Be16(b, p + 6);
    def.minLength = Be16(b, p + 8);
    def.maxLength = Be16(b, p + 10);
    def.blockSizeIndex = def.blockLength / 1024 - 1;
    return p + 12;
}

int ReadKeySegment(const unsigned char *b, int p, MYIKEYSEGMENT &s)
{
    s.type = static_cast<uint8_t>(Byte(b, p + 0));
    s.language = static_cast<uint8_t>(Byte(b, p + 1));
    s.nullBit = static_cast<uint8_t>(Byte(b, p + 2));
    s.bitStart = static_cast<uint8_t>(Byte(b, p + 3));
    s.bitEnd = static_cast<uint8_t>(Byte(b, p + 4));
    s.flag = Be16(b, p + 6);
    s.length = Be16(b, p + 8);
    s.start = Be32(b, p + 10);
    s.nullPos = Be32(b, p + 14);
    return p + 18;
}

int ReadColumnInfo(const unsigned char *b, int p, MYICOLUMNINFO &c)
{
    c.type = static_cast<int16_t>(Be16(b, p + 0));
    c.length = Be16(b, p + 2);
    c.nullBit = static_cast<uint8_t>(Byte(b, p + 4));
    c.nullPos = Be16(b, p + 5);
    return p + 7;
}

int64_t ReadMyiHeaderBytes(const QString &myiPath, unsigned char *buffer)
{
    std::memset(buffer, 0, kMyiHeaderSize);
    QFile file(myiPath);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    // The full file size is returned rather than the count read, so callers can tell when the file
    // is shorter than the header.
    const int64_t length = file.size();
    int64_t got = 0;
    // read may return fewer bytes than asked for, so this loops until the header is full or the
    // file ends or fails.
    while (got < kMyiHeaderSize) {
        const qint64 n = file.read(reinterpret_cast<char *>(buffer) + got, kMyiHeaderSize - got);
        if (n <= 0)
            break;
        got += n;
    }
    return length;
}

int MyiBasePosition(const CMyiState &state, int64_t fileLength)
{
    // A base position of 4,000 fails because 4,100 passes 4,096, so the default 176 is used
    // instead.
    if (state.basePosition > fileLength || state.basePosition + 100 > kMyiHeaderSize)
        return kMyiDefaultBasePosition;
    return state.basePosition;
}

CMyiHeaderInfo ParseMyiHeader(const unsigned char *b, int64_t fileLength, int columnCount, int &setColumns,
                              const std::atomic<int> *pollFlag)
{
    CMyiHeaderInfo info;
    info.state = ReadMyiState(b);
    info.nRecordCount = info.state.recordCount;
    info.bUsable = info.state.Usable();
    const int basePosition = MyiBasePosition(info.state, fileLength);
    int position = ReadBaseInfo(b, basePosition, info.base);
    // The count is judged before the usable test, so a header that is sound but unusable still
    // reports its count.
    info.bCountKnown = info.state.SoundIdentity() && fileLength >= static_cast<int64_t>(basePosition) + 100;
    if (!info.bUsable)
        return info;

    auto stopped = [pollFlag] { return pollFlag != nullptr && pollFlag->load() == 0; };
    // One entry more than the columns, for the null-flag bytes; a negative column count leaves
    // just that entry.
    const int fields = (columnCount < 0 ? 0 : columnCount) + 1;
    info.nStoredFields = info.base.fields;
    info.base.fields = static_cast<uint32_t>(fields);

    // (A usable header has no unique definitions.)
    for (int k = 0; k < info.state.keys; ++k) {
        if (stopped()) {
            info.bUsable = false;
            return info;
        }
        MYIKEYDEF def;
        position = ReadKeyDef(b, position, def);
        // Key definitions and segments are read only to move position to the column entries that
        // follow them.
        for (int s = 0; s < def.keySegs; ++s) {
            MYIKEYSEGMENT segment;
            position = ReadKeySegment(b, position, segment);
        }
    }

    info.entries.resize(static_cast<size_t>(fields));
    uint32_t offset = 0;
    for (int e = 0; e < fields; ++e) {
        if (stopped()) {
            info.entries.clear();
            info.bUsable = false;
            return info;
        }
        MYICOLUMNINFO &entry = info.entries[static_cast<size_t>(e)];
        position = ReadColumnInfo(b, position, entry);
        // start is a running sum: widths 2, 4 and 8 give starts 0, 2 and 6.
        entry.start = offset;
        offset += entry.length;
        // Entry 0 is never changed; the first setColumns column entries become normal, and
        // setColumns is left holding whatever count remains.
        if (setColumns > 0 && e != 0) {
            entry.type = MYI_FIELD_NORMAL;
            --setColumns;
        }
    }
    // Records that ran past the 4,096 bytes were read as zeros, and so was base information
    // that lies past the end of the file: the layout is not the file's, so the header cannot
    // be trusted.
    if (position > kMyiHeaderSize || fileLength < static_cast<int64_t>(basePosition) + 100) {
        info.entries.clear();
        info.bUsable = false;
    }
    return info;
}

CMyiHeaderInfo ReadMyiHeader(const QString &myiPath, int columnCount, int &setColumns, const std::atomic<int> *pollFlag)
{
    // The buffer needs no initialiser, since ReadMyiHeaderBytes zeroes it first, even when the
    // file cannot be opened.
    unsigned char buffer[kMyiHeaderSize];
    const int64_t length = ReadMyiHeaderBytes(myiPath, buffer);
    return ParseMyiHeader(buffer, length, columnCount, setColumns, pollFlag);
}
