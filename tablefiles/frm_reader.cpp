// The main .frm reader: the key section, the screen entries with their names, the field
// records matched to those entries, and the ENUM/SET value lists.
#include "platform/bytes_text.h"
#include "tablefiles/frm_field_record.h"
#include "tablefiles/table_definition.h"

#include <QFile>
#include <algorithm>
#include <cstring>

namespace {

const qint64 kKeyPartsOffset = 4110;
const qint64 kFormInfoUsual = 8192;
const int kKeyWindow = 512;
const qint64 kScreenCountOffset = 8448;
const qint64 kNamesBlock = 8528;
const qint64 kNamesBlockFurther = 12624;
const qint64 kMinimumSize = 8544;
const int kMaxScreens = 6;
const int kNamesWindow = 65536;
const int kScreenHeader = 48;

// Byte i of a buffer of length n, or -1 outside it.
inline int At(const unsigned char *b, int n, qint64 i)
{
    return (i >= 0 && i < n) ? b[i] : -1;
}

qint64 ReadAt(QFile &file, qint64 offset, unsigned char *out, qint64 count)
{
    std::memset(out, 0, size_t(count));
    if (!file.seek(offset))
        return 0;
    const qint64 got = file.read(reinterpret_cast<char *>(out), count);
    return got < 0 ? 0 : got;
}

// The key string from the 512-byte window at 4110.
QString KeyStringFromWindow(const unsigned char *w, std::vector<int> *keyFields)
{
    if (keyFields)
        keyFields->clear();
    if (w[0] == 0)
        return QString();
    QString keyString;
    std::vector<int> fields;
    int pos = 0;
    while (pos + 1 < kKeyWindow && w[pos] != 0xFF) {
        if (w[pos + 1] != 0x80)
            break;
        keyString += QString::number(w[pos]);
        fields.push_back(w[pos]);
        pos += 9;
    }
    for (int i = pos + 1; i + 7 <= kKeyWindow; ++i) {
        if (std::memcmp(w + i, "PRIMARY", 7) == 0) {
            if (keyFields)
                *keyFields = fields;
            return keyString;
        }
    }
    return QString();
}

// Where the header's form-name entry says the form information starts, when that is a
// plausible place (a 4096-byte boundary from 8192 on, with room for the names block);
// 8192 otherwise.
qint64 FormInfoOffset(QFile &file, qint64 fileSize)
{
    unsigned char head[6];
    if (ReadAt(file, 0, head, 6) < 6 || head[0] != 0xFE || head[1] != 0x01)
        return kFormInfoUsual;
    const int entryLength = head[4] | (head[5] << 8);
    unsigned char pos[4];
    if (ReadAt(file, 64 + entryLength, pos, 4) < 4)
        return kFormInfoUsual;
    const qint64 offset = qint64(pos[0]) | (qint64(pos[1]) << 8) | (qint64(pos[2]) << 16) | (qint64(pos[3]) << 24);
    if (offset < kFormInfoUsual || offset % 4096 != 0 || offset + (kNamesBlock - kFormInfoUsual) + 16 > fileSize)
        return kFormInfoUsual;
    return offset;
}

} // namespace

QString CTableListCtrl::ReadPrimaryKeyFields(QFile &file, std::vector<int> *keyFields)
{
    unsigned char window[kKeyWindow];
    ReadAt(file, kKeyPartsOffset, window, kKeyWindow); // a short file leaves zeros
    return KeyStringFromWindow(window, keyFields);
}

QString CTableListCtrl::ReadPrimaryKeyFields(const QString &frmPath, std::vector<int> *keyFields)
{
    QFile file(frmPath);
    if (!file.open(QIODevice::ReadOnly)) {
        if (keyFields)
            keyFields->clear();
        return QString();
    }
    return ReadPrimaryKeyFields(file, keyFields);
}

int CTableListCtrl::ReadFrm(const QString &frmPath)
{
    m_arrColumnNames.clear();
    m_valueListIds.clear();
    QFile file(frmPath);
    if (!file.open(QIODevice::ReadOnly))
        return 1;
    std::vector<int> keyFields;
    ReadPrimaryKeyFields(file, &keyFields);

    auto failEarly = [this]() {
        m_columns.clear();
        m_nNullableCount = 0;
        RebuildColumns();
        return 1;
    };

    const qint64 fileSize = file.size();
    if (fileSize < kMinimumSize)
        return failEarly();
    // The form information normally sits at 8192, with the names block at 8528, or at
    // 12288 when the key section and default record need more room. When the header says
    // it sits further on, the bytes at 8448 and 8528 belong to the default record (a wide
    // row of spaces, for example), so the counts and names are taken from where the
    // header says.
    const qint64 formInfo = FormInfoOffset(file, fileSize);
    const qint64 countsAt = formInfo > kFormInfoUsual ? formInfo + 256 : kScreenCountOffset;
    unsigned char counts[4];
    ReadAt(file, countsAt, counts, 4);
    const int screenCount = counts[0] | (counts[1] << 8);
    const int fieldCount = counts[2]; // the low byte only
    if (screenCount > kMaxScreens)
        return failEarly();
    qint64 start = formInfo + kNamesBlock - kFormInfoUsual;
    if (formInfo <= kFormInfoUsual) {
        unsigned char word[2];
        ReadAt(file, kNamesBlock, word, 2);
        start = (word[0] == 0 && word[1] == 0) ? kNamesBlockFurther : kNamesBlock;
    }
    const qint64 toRead = std::min<qint64>(fileSize - start, kNamesWindow);
    if (toRead <= 0)
        return failEarly();
    std::vector<unsigned char> buffer(size_t(toRead), 0);
    const int L = int(ReadAt(file, start, buffer.data(), toRead));
    if (L <= 0)
        return failEarly();
    const unsigned char *b = buffer.data();

    // Screen scan: names and the (row, name length) key of every entry.
    std::vector<std::pair<int, int>> keys;
    int recordsStart = 0;
    {
        const std::pair<int, int> first(At(b, L, 0), At(b, L, 2));
        keys.push_back(first);
        int expectedRow = 4;
        qint64 pos = 3;
        int n = At(b, L, 2);
        int unnamed = 0;
        if (n >= 0 && pos + n <= L) {
            for (;;) {
                const QString raw = BytesToString(b + pos, n);
                if (n > raw.size() + 1)
                    n = int(raw.size()) + 1;
                // Each unnamed column gets a name of its own, so that no two columns of
                // the recreated table share one.
                const QString name =
                    raw.isEmpty() ? QStringLiteral("Temp Col(%1)").arg(unnamed++) : raw;
                m_arrColumnNames << SanitizeColumnName(name);
                pos += n;
                const int next = At(b, L, pos);
                if (next < 0)
                    break;
                if (next == expectedRow + 1) {
                    expectedRow = next;
                } else if (At(b, L, pos + 6) == 0x29) {
                    pos += kScreenHeader;
                    expectedRow = 4;
                }
                const int b0 = At(b, L, pos), b1 = At(b, L, pos + 1), b2 = At(b, L, pos + 2);
                if (b0 < 0 || b1 < 0 || b2 < 0)
                    break;
                keys.emplace_back(b0, b2);
                n = b2;
                pos += 3;
                if ((b0 == first.first && b1 == first.second) || pos + n > L)
                    break;
            }
        }
        recordsStart = int(std::max<qint64>(0, std::min<qint64>(pos - 3, L)));
    }

    if (fieldCount != 0 && fieldCount != m_arrColumnNames.size()) {
        // Second name scan: the entries' rows disagree with the field count.
        m_arrColumnNames.clear();
        int unnamed = 0;
        qint64 end = -1; // just past the last name read
        auto takeName = [&](qint64 nameStart, int n) -> bool {
            if (n < 0 || nameStart + n > L)
                return false;
            const QString raw = BytesToString(b + nameStart, n);
            if (n > raw.size() + 1)
                n = int(raw.size()) + 1;
            end = nameStart + n;
            const bool last = At(b, L, end - 1) == 0 && At(b, L, end) == 4;
            const QString name =
                raw.isEmpty() ? QStringLiteral("RecoveredColumn%1").arg(unnamed++) : raw;
            m_arrColumnNames << SanitizeColumnName(name);
            return last;
        };
        // Finds a name's start from its length byte at p: bytes below 0x40 are passed
        // over (at most 5); the byte just before the start is the length. When the byte
        // at p is already 0x40 or above the entry is taken to be one byte out of step.
        auto locate = [&](qint64 p, qint64 *nameStart, int *n) {
            qint64 s = p;
            int passed = 0;
            while (passed < 5 && At(b, L, s) >= 0 && At(b, L, s) < 0x40) {
                ++s;
                ++passed;
            }
            int len = At(b, L, s - 1);
            if (passed == 0 && len >= 0x41) {
                s -= 1;
                len = At(b, L, s - 1);
                if (len >= 0x41) {
                    s += 2;
                    len = At(b, L, s - 1);
                }
            }
            *nameStart = s;
            *n = len;
        };
        bool done = false;
        bool failed = false;
        for (int i = 0; i < fieldCount && !done; ++i) {
            qint64 nameStart = 0;
            int n = 0;
            if (i == 0 && At(b, L, 0) == 4) {
                qint64 t = 2;
                while (t < L && b[t] != 5)
                    ++t;
                if (t < L) {
                    nameStart = 3;
                    n = int(t - 3);
                } else {
                    locate(2, &nameStart, &n);
                }
            } else {
                locate(i == 0 ? 2 : end + 2, &nameStart, &n);
            }
            if (n < 0 || nameStart < 0 || nameStart + n > L) {
                failed = true;
                break;
            }
            done = takeName(nameStart, n);
        }
        if (failed || end < 1)
            return 1;
        // The records start just after the last name's zero byte.
        const int from = int(end - 1);
        const int result = ParseFieldRecords(b + from, int(m_arrColumnNames.size()), L - from, keyFields);
        if (result == 1)
            return 1;
        const qint64 after = std::min<qint64>(qint64(from) + result, L);
        ParseEnumSetValues(b + after, int(L - after));
        return 0;
    }

    const unsigned char *records = b + recordsStart;
    const int recordsLength = L - recordsStart;
    const int matched = MatchFieldRecords(records, int(m_arrColumnNames.size()), keys, recordsLength, keyFields);
    if (matched == 1 || m_columns.empty()) {
        file.close();
        return ReadFrmFallback(frmPath) != 0 ? 0 : 1;
    }
    int recordsEnd = matched;
    if (int(m_columns.size()) != m_arrColumnNames.size()) {
        const int fixed = ParseFieldRecords(records, int(m_arrColumnNames.size()), recordsLength, keyFields);
        if (fixed == 1)
            return 1;
        recordsEnd = fixed;
    }
    recordsEnd = std::min(recordsEnd, recordsLength);
    ParseEnumSetValues(records + recordsEnd, recordsLength - recordsEnd);
    return 0;
}

int CTableListCtrl::MatchFieldRecords(const unsigned char *area, int nameCount,
                                      const std::vector<std::pair<int, int>> &keys, int length,
                                      const std::vector<int> &keyFields)
{
    (void)nameCount; // every name has its key; the keys decide
    m_columns.clear();
    m_valueListIds.clear();
    m_nNullableCount = 0;
    std::vector<std::pair<int, int>> remaining = keys;
    int c = 0;
    int off = 0;
    for (; off + 13 < length; ++off) {
        if (remaining.size() <= 1)
            break;
        const std::pair<int, int> here(area[off], area[off + 1]);
        size_t k = 0;
        for (; k + 1 < remaining.size(); ++k) {
            if (remaining[k] == here)
                break;
        }
        if (k + 1 >= remaining.size())
            continue;
        ++c;
        remaining.erase(remaining.begin() + qsizetype(k));
        const uint8_t packHigh = area[off + 9];
        const int type = area[off + 13];
        if (type == MYSQL_TYPE_DECIMAL)
            return 1;
        COLUMNINFO col;
        col.nType = type;
        col.nLength = area[off + 3] | (area[off + 4] << 8);
        col.nKeyFlag = frm::KeyFlag(packHigh, c, keyFields);
        col.bUnsigned = frm::IsUnsigned(type, area[off + 8]);
        col.nCharset = frm::Charset(area[off + 11], off + 14 < length ? area[off + 14] : 0);
        if (type == MYSQL_TYPE_NEWDECIMAL)
            col.nLength = frm::DecimalLength(col.nLength, packHigh, col.bUnsigned);
        if (col.nKeyFlag == 0)
            ++m_nNullableCount;
        if (type == MYSQL_TYPE_ENUM || type == MYSQL_TYPE_SET)
            m_valueListIds.push_back(area[off + 12]);
        m_columns.push_back(col);
        off += 13; // the loop's step makes it 14 bytes after the record's start
    }
    return off + 3;
}

void CTableListCtrl::ParseEnumSetValues(const unsigned char *area, int length)
{
    if (length < 0)
        length = 0;
    const unsigned char *zero = length > 0 ? static_cast<const unsigned char *>(std::memchr(area, 0, size_t(length)))
                                           : nullptr;
    auto release = []() {
        while (g_pEnumLists) {
            CEnumValueList *next = g_pEnumLists->m_pNext;
            delete g_pEnumLists;
            g_pEnumLists = next;
        }
    };
    if (!zero) {
        release();
        g_pEnumLists = new CEnumValueList;
        g_nEnumValueCount = 0;
        return;
    }
    int p = int(zero - area) + 1; // past the names text
    if (p == length)
        return; // no value lists: the previous ones stay

    release();
    CEnumValueList *head = new CEnumValueList;
    CEnumValueList *current = head;
    int count = 0;
    while (p < length) {
        if (area[p] == 0) {
            // A zero byte ends the current list.
            if (p != length - 1) {
                current->m_pNext = new CEnumValueList;
                current = current->m_pNext;
            }
            ++p;
            continue;
        }
        // A list opens with its separator (0xFF, or another byte when a value holds 0xFF)
        // and every value, empty ones included, ends with it.
        const unsigned char separator = area[p++];
        ++count;
        while (p < length && area[p] != 0) {
            int end = p;
            while (end < length && area[end] != separator && area[end] != 0)
                ++end;
            current->m_arrValues << BytesToString(area + p, end - p);
            current->m_arrValueBytes.emplace_back(reinterpret_cast<const char *>(area + p), size_t(end - p));
            ++count;
            p = (end < length && area[end] == separator) ? end + 1 : end;
        }
    }
    g_nEnumValueCount = count;

    // Columns with the same values share one list in the file (the record's list number,
    // byte 12, says which). Readers take one node per ENUM or SET column, so each column
    // gets its own copy of its list, in column order.
    std::vector<const CEnumValueList *> lists;
    for (const CEnumValueList *n = head; n; n = n->m_pNext)
        lists.push_back(n);
    const bool numbered = !m_valueListIds.empty() &&
                          std::all_of(m_valueListIds.begin(), m_valueListIds.end(),
                                      [&](int id) { return id >= 1 && id <= int(lists.size()); });
    if (!numbered) {
        g_pEnumLists = head;
        return;
    }
    CEnumValueList *byColumn = nullptr;
    CEnumValueList **tail = &byColumn;
    for (int id : m_valueListIds) {
        *tail = new CEnumValueList;
        (*tail)->m_arrValues = lists[size_t(id - 1)]->m_arrValues;
        (*tail)->m_arrValueBytes = lists[size_t(id - 1)]->m_arrValueBytes;
        tail = &(*tail)->m_pNext;
    }
    while (head) {
        CEnumValueList *next = head->m_pNext;
        delete head;
        head = next;
    }
    g_pEnumLists = byColumn;
}
