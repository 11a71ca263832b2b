// The main .frm reader: the key section, the names and field records (matched to the
// screen entries of a file that has them, at 17-byte steps in a packed file), and the
// ENUM/SET value lists.
#include "platform/byte_order.h"
#include "platform/bytes_text.h"
#include "tablefiles/definition/frm_column_attributes.h"
#include "tablefiles/definition/frm_data_types.h"
#include "tablefiles/definition/frm_field_record.h"
#include "tablefiles/definition/frm_generated_columns.h"
#include "tablefiles/definition/frm_key_section.h"
#include "tablefiles/definition/frm_names_check.h"
#include "tablefiles/definition/frm_primary_key.h"
#include "tablefiles/definition/frm_sections.h"
#include "tablefiles/definition/table_definition.h"
#include "tablefiles/definition/wide_charset_values.h"

#include <QFile>
#include <algorithm>
#include <cstring>

namespace {

using byte_order::Byte;

using frm::kFirstNameEntry;
using frm::kNamesSeparator;

// Offset of the screen count inside the form information of a file with screen entries.
const qint64 kScreenCount = 256;
// The further names block of a file whose form information sits at 12288.
const qint64 kNamesBlockFurther = 12624;
const qint64 kMinimumSize = 8544;
const int kMaxScreens = 6;
const int kNamesWindow = 65536;
const int kScreenHeader = 48;
// A packed file's records, names and value lists are read whole up to this size.
const qint64 kPackedWindow = 4 * 1024 * 1024;

qint64 ReadAt(QFile &file, qint64 offset, unsigned char *out, qint64 count)
{
    std::memset(out, 0, size_t(count));
    if (!file.seek(offset))
        return 0;
    const qint64 got = file.read(reinterpret_cast<char *>(out), count);
    return got < 0 ? 0 : got;
}

// The name of an entry without one: each gets its own number, so that no two columns of
// the recreated table share a name.
QString NameOrTemporary(const QString &raw, int *unnamed)
{
    return raw.isEmpty() ? QStringLiteral("Temp_Col_%1_").arg((*unnamed)++) : raw;
}

// The names block of a file with screen entries: its bytes from the first name entry on.
struct NamesBlock
{
    std::vector<unsigned char> bytes;
    int fieldCount = 0; // the low byte of the form information's count
};

enum class BlockRead { Read, Refused };

// Reads the counts and the names block. Refused for a file too short, with too many
// screens or with nothing at the names block.
BlockRead ReadNamesBlock(QFile &file, qint64 fileSize, const FrmSections &sections, NamesBlock *block)
{
    if (fileSize < kMinimumSize)
        return BlockRead::Refused;
    // The form information normally sits at 8192, with the names block at 8528, or at
    // 12288 when the key section and default record need more room. When the header says
    // it sits further on, the bytes at 8448 and 8528 belong to the default record (a wide
    // row of spaces, for example), so the counts and names are taken from where the
    // header says.
    const qint64 formInfo = sections.formInfo;
    unsigned char counts[4];
    ReadAt(file, formInfo + kScreenCount, counts, 4);
    const int screenCount = int(byte_order::Le16(counts, 4, 0));
    block->fieldCount = counts[2];
    if (screenCount > kMaxScreens)
        return BlockRead::Refused;
    qint64 start = formInfo + kFirstNameEntry;
    if (formInfo <= frm::kUsualFormInfo) {
        unsigned char word[2];
        ReadAt(file, start, word, 2);
        if (word[0] == 0 && word[1] == 0)
            start = kNamesBlockFurther;
    }
    const qint64 toRead = std::min<qint64>(fileSize - start, kNamesWindow);
    if (toRead <= 0)
        return BlockRead::Refused;
    block->bytes.assign(size_t(toRead), 0);
    const qint64 got = ReadAt(file, start, block->bytes.data(), toRead);
    if (got <= 0)
        return BlockRead::Refused;
    block->bytes.resize(size_t(got));
    return BlockRead::Read;
}

// The screen entries: each field's name and (row, name length) key, and where the field
// records start (the first record repeats the first entry's row and length).
struct ScreenScan
{
    QStringList names;
    std::vector<std::pair<int, int>> keys;
    int recordsStart = 0;
};

ScreenScan ScanScreenEntries(const unsigned char *b, int L)
{
    ScreenScan scan;
    const std::pair<int, int> first(int(Byte(b, L, 0)), int(Byte(b, L, 2)));
    scan.keys.push_back(first);
    int expectedRow = 4;
    qint64 pos = 3;
    int n = first.second;
    int unnamed = 0;
    if (pos + n <= L) {
        for (;;) {
            int used = 0;
            const QString raw = ColumnNameFromBytes(b + pos, n, &used);
            if (n > used + 1)
                n = used + 1;
            scan.names << NameOrTemporary(raw, &unnamed);
            pos += n;
            if (pos >= L)
                break;
            if (int(b[pos]) == expectedRow + 1) {
                expectedRow = b[pos];
            } else if (Byte(b, L, pos + 6) == 0x29) {
                pos += kScreenHeader; // a further screen's header
                expectedRow = 4;
            }
            if (pos + 2 >= L)
                break;
            const int b0 = b[pos], b1 = b[pos + 1], b2 = b[pos + 2];
            scan.keys.emplace_back(b0, b2);
            n = b2;
            pos += 3;
            if ((b0 == first.first && b1 == first.second) || pos + n > L)
                break;
        }
    }
    scan.recordsStart = int(std::max<qint64>(0, std::min<qint64>(pos - 3, L)));
    return scan;
}

// The second name scan, for entries whose rows disagree with the field count: each
// name is found from the bytes before it. The end (just past the last name read) is set
// unless the scan fails.
bool ScanNamesByLength(const unsigned char *b, int L, int fieldCount, QStringList *names, qint64 *end)
{
    names->clear();
    int unnamed = 0;
    *end = -1;
    auto takeName = [&](qint64 nameStart, int n) -> bool {
        int used = 0;
        const QString raw = ColumnNameFromBytes(b + nameStart, n, &used);
        if (n > used + 1)
            n = used + 1;
        *end = nameStart + n;
        const bool last = Byte(b, L, *end - 1) == 0 && Byte(b, L, *end) == 4;
        const QString name = raw.isEmpty() ? QStringLiteral("RecoveredColumn%1").arg(unnamed++) : raw;
        *names << name;
        return last;
    };
    // Finds a name's start from its length byte at p: bytes below 0x40 are passed over
    // (at most 5); the byte just before the start is the length. When the byte at p is
    // already 0x40 or above the entry is taken to be one byte out of step.
    auto locate = [&](qint64 p, qint64 *nameStart, int *n) {
        qint64 s = p;
        int passed = 0;
        while (passed < 5 && s < L && b[s] < 0x40) {
            ++s;
            ++passed;
        }
        int len = int(Byte(b, L, s - 1));
        if (passed == 0 && len >= 0x41) {
            s -= 1;
            len = int(Byte(b, L, s - 1));
            if (len >= 0x41) {
                s += 2;
                len = int(Byte(b, L, s - 1));
            }
        }
        *nameStart = s;
        *n = len;
    };
    bool done = false;
    for (int i = 0; i < fieldCount && !done; ++i) {
        qint64 nameStart = 0;
        int n = 0;
        if (i == 0 && b[0] == 4) {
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
            locate(i == 0 ? 2 : *end + 2, &nameStart, &n);
        }
        if (nameStart < 0 || nameStart > L || nameStart + n > L)
            return false;
        done = takeName(nameStart, n);
    }
    return *end >= 1;
}

} // namespace

QString CTableDefinition::ReadPrimaryKeyFields(QFile &file, std::vector<int> *keyFields)
{
    const FrmSections sections = LocateFrmSections(file, file.size());
    const FrmPrimaryKey key = ReadFrmPrimaryKey(file, sections, ReadFrmKeySection(file, sections));
    if (keyFields)
        *keyFields = key.fields;
    return key.KeyString();
}

QString CTableDefinition::ReadPrimaryKeyFields(const QString &frmPath, std::vector<int> *keyFields)
{
    QFile file(frmPath);
    if (!file.open(QIODevice::ReadOnly)) {
        if (keyFields)
            keyFields->clear();
        return QString();
    }
    return ReadPrimaryKeyFields(file, keyFields);
}

int CTableDefinition::ReadFrm(const QString &frmPath)
{
    m_bMySqlGeneratedColumns = false;
    m_nTrailingFlagBits = 0;
    m_tableChecks.clear();
    m_tableComment.clear();
    m_arrColumnNames.clear();
    m_valueListIds.clear();
    m_primaryKeyOrder.clear();
    m_keys.clear();
    m_tableOptions = CFrmTableOptions();
    QFile file(frmPath);
    if (!file.open(QIODevice::ReadOnly))
        return 1;
    // The key section is read once: the field records take their key flags from the primary
    // key's parts, and the keys tell which last columns are hidden hashes.
    const FrmSections sections = LocateFrmSections(file, file.size());
    const FrmKeySection keys = ReadFrmKeySection(file, sections);
    const std::vector<int> keyFields = ReadFrmPrimaryKey(file, sections, keys).fields;
    if (keys.read)
        m_keys = keys.keys;
    const int result = ReadFrmColumns(frmPath, file, sections, keyFields);
    if (result == 0) {
        ReadGeneratedColumns(frmPath, *this);
        ReadColumnAttributes(frmPath, *this);
        ReadFieldDataTypes(frmPath, *this);
        ReadTableOptions(frmPath, *this);
        DecodeWideCharsetValueLists(*this);
        LeaveOutLongUniqueHashes(keys);
        // Names that a damaged separator of the names text moved are read again from the
        // text's own length (what disagrees is the save's to log).
        CheckFrmNames(ReadWholeFrm(frmPath), *this);
        // The hidden hashes come after every column a primary key can name, so the field
        // numbers still point at the same columns.
        for (const int field : keyFields)
            m_primaryKeyOrder.push_back(field - 1);
    } else {
        m_keys.clear();
    }
    return result;
}

int CTableDefinition::ReadFrmColumns(const QString &frmPath, QFile &file, const FrmSections &sections,
                                     const std::vector<int> &keyFields)
{
    const qint64 fileSize = file.size();

    if (sections.OldLayout()) {
        // The other readers would take its 11-byte records for 17-byte ones.
        if (ReadOldLayoutFields(file, sections, keyFields) == 0)
            return 0;
        m_columns.clear();
        m_nNullableCount = 0;
        RebuildColumns();
        return 1;
    }

    if (sections.packed) {
        if (ReadPackedFields(file, sections, keyFields) == 0)
            return 0;
        file.close();
        return ReadFrmFallback(frmPath, &keyFields) != 0 ? 0 : 1;
    }

    NamesBlock block;
    if (ReadNamesBlock(file, fileSize, sections, &block) == BlockRead::Refused) {
        m_columns.clear();
        m_nNullableCount = 0;
        RebuildColumns();
        return 1;
    }
    const unsigned char *b = block.bytes.data();
    const int L = int(block.bytes.size());

    ScreenScan scan = ScanScreenEntries(b, L);
    m_arrColumnNames = scan.names;

    if (block.fieldCount != 0 && block.fieldCount != m_arrColumnNames.size()) {
        // The entries' rows disagree with the field count: find the names by their
        // lengths, and the records at fixed steps after the last one.
        qint64 end = -1;
        if (!ScanNamesByLength(b, L, block.fieldCount, &m_arrColumnNames, &end))
            return 1;
        const int from = int(end - 1); // the last name's zero byte
        const int result = ParseFieldRecords(b + from, int(m_arrColumnNames.size()), L - from, keyFields);
        if (result == 1)
            return 1;
        const qint64 after = std::min<qint64>(qint64(from) + result, L);
        ParseEnumSetValues(b + after, int(L - after));
        return 0;
    }

    const unsigned char *records = b + scan.recordsStart;
    const int recordsLength = L - scan.recordsStart;
    const int matched = MatchFieldRecords(records, int(m_arrColumnNames.size()), scan.keys, recordsLength, keyFields);
    if (matched == 1 || m_columns.empty()) {
        file.close();
        return ReadFrmFallback(frmPath, &keyFields) != 0 ? 0 : 1;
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

int CTableDefinition::ReadPackedFields(QFile &file, const FrmSections &sections, const std::vector<int> &keyFields)
{
    // Records, then the names text and the value lists, read in one piece.
    const qint64 recordsLength = qint64(frm::kFieldRecordSize) * sections.fieldCount;
    const qint64 wanted = std::min<qint64>(recordsLength + sections.namesAndListsLength, kPackedWindow);
    std::vector<unsigned char> buffer(size_t(wanted), 0);
    const qint64 L = ReadAt(file, sections.fieldRecords, buffer.data(), wanted);
    if (L <= recordsLength)
        return 1;
    const unsigned char *b = buffer.data();

    // Names: 0xFF, then each name followed by 0xFF.
    QStringList names;
    int unnamed = 0;
    qint64 p = recordsLength + 1;
    for (int i = 0; i < sections.fieldCount; ++i) {
        qint64 end = p;
        while (end < L && b[end] != kNamesSeparator && b[end] != 0)
            ++end;
        if (end >= L || b[end] != kNamesSeparator)
            return 1; // fewer names than fields
        names << NameOrTemporary(ColumnNameFromBytes(b + p, int(end - p)), &unnamed);
        p = end + 1;
    }

    m_columns.clear();
    m_valueListIds.clear();
    m_nNullableCount = 0;
    for (int i = 0; i < sections.fieldCount; ++i) {
        const qint64 start = qint64(frm::kFieldRecordSize) * i;
        const COLUMNINFO col = frm::ColumnFromRecord(b, L, start, i + 1, keyFields);
        if (col.nType == MYSQL_TYPE_DECIMAL && col.nLength == 0)
            return 1; // a cleared record
        if (col.nKeyFlag == 0)
            ++m_nNullableCount;
        if (col.nType == MYSQL_TYPE_ENUM || col.nType == MYSQL_TYPE_SET)
            m_valueListIds.push_back(int(b[start + 12]));
        m_columns.push_back(col);
    }
    m_arrColumnNames = names;
    ParseEnumSetValues(b + recordsLength, int(L - recordsLength));
    return 0;
}

int CTableDefinition::MatchFieldRecords(const unsigned char *area, int nameCount,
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
        const COLUMNINFO col = frm::ColumnFromRecord(area, length, off, c, keyFields);
        if (col.nType == MYSQL_TYPE_DECIMAL && col.nLength == 0)
            return 1; // a cleared record: the tolerant reader takes the whole file
        if (col.nKeyFlag == 0)
            ++m_nNullableCount;
        if (col.nType == MYSQL_TYPE_ENUM || col.nType == MYSQL_TYPE_SET)
            m_valueListIds.push_back(area[off + 12]);
        m_columns.push_back(col);
        off += 13; // the loop's step makes it 14 bytes after the record's start
    }
    return off + 3;
}

void CTableDefinition::ParseEnumSetValues(const unsigned char *area, int length)
{
    if (length < 0)
        length = 0;
    const unsigned char *zero = length > 0 ? static_cast<const unsigned char *>(std::memchr(area, 0, size_t(length)))
                                           : nullptr;
    if (!zero) {
        ReplaceEnumChain(new CEnumValueList);
        m_nEnumValueCount = 0;
        return;
    }
    int p = int(zero - area) + 1; // past the names text
    if (p == length)
        return; // no value lists: the previous ones stay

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
    m_nEnumValueCount = count;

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
        ReplaceEnumChain(head);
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
    ReplaceEnumChain(byColumn);
}

void CTableDefinition::LeaveOutLongUniqueHashes(const FrmKeySection &keys)
{
    const int hashes = keys.read ? keys.LongHashKeyCount() : 0;
    if (hashes == 0 || hashes >= int(m_columns.size()) || m_arrColumnNames.size() != qsizetype(m_columns.size()))
        return;
    // Each hash is a BIGINT the server computes from the key's values: not a column of the
    // table, never in the data file. Only its null flag is in the row, after the others.
    auto column = m_columns.end();
    for (int i = 0; i < hashes; ++i) {
        if ((--column)->nType != MYSQL_TYPE_LONGLONG)
            return;
    }
    for (int i = 0; i < hashes; ++i) {
        const COLUMNINFO &hash = m_columns.back();
        if (hash.nKeyFlag == 0) {
            ++m_nTrailingFlagBits;
            --m_nNullableCount;
        }
        m_columns.pop_back();
        m_arrColumnNames.removeLast();
    }
}
