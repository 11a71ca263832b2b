#include "tablefiles/walk/index_column_check.h"

#include "tablefiles/datafile/myi_header.h"
#include "tablefiles/decode/derived_layout.h"
#include "tablefiles/decode/row_layout.h"
#include "tablefiles/decode/stored_value_output.h"
#include "tablefiles/definition/stored_row_definition.h"
#include "tablefiles/definition/table_definition.h"
#include "tablefiles/walk/row_format.h"

#include <algorithm>
#include <vector>

namespace {

// A BIT column shorter than a byte lives in the flag bytes alone and has no record.
bool HasIndexRecord(const COLUMNINFO &c)
{
    return !(c.nType == MYSQL_TYPE_BIT && BitFieldBytes(c) == 0);
}

// The storage the .frm's column needs, as the index would record it.
struct CExpectedRecord
{
    int column = 0; // index into the definition's columns
    int16_t type = MYI_FIELD_NORMAL;
    int width = 0;
};

enum class StorageClass { Blob, Varchar, Other };

StorageClass ClassOf(int16_t type)
{
    if (type == MYI_FIELD_BLOB)
        return StorageClass::Blob;
    return type == MYI_FIELD_VARCHAR ? StorageClass::Varchar : StorageClass::Other;
}

// The records the definition needs, after the flag bytes' one (which is not in the list).
std::vector<CExpectedRecord> ExpectedRecords(const CTableDefinition &definition, bool packed)
{
    std::vector<CExpectedRecord> out;
    if (packed) {
        int packBytes = 0;
        std::vector<MYICOLUMNINFO> derived = DeriveDynamicLayout(definition, packBytes);
        if (FlagBytes(definition, 0) > 0 && !derived.empty())
            derived.erase(derived.begin());
        size_t next = 0;
        int index = 0;
        for (const COLUMNINFO &c : definition.m_columns) {
            if (HasIndexRecord(c) && next < derived.size()) {
                out.push_back({index, derived[next].type, derived[next].length});
                ++next;
            }
            ++index;
        }
        return out;
    }
    const std::vector<int> enumSet = EnumSetSizes(definition);
    size_t enumSetIndex = 0;
    int index = 0;
    for (const COLUMNINFO &c : definition.m_columns) {
        int enumSetBytes = 1;
        if (c.nType == MYSQL_TYPE_ENUM || c.nType == MYSQL_TYPE_SET)
            enumSetBytes = enumSetIndex < enumSet.size() ? enumSet[enumSetIndex++] : 1;
        if (HasIndexRecord(c)) {
            int width = DefinitionFieldSize(c, enumSetBytes);
            if (c.nType == MYSQL_TYPE_VARCHAR)
                width = c.nLength + (c.nLength > 255 ? 2 : 1);
            out.push_back({index, MYI_FIELD_NORMAL, width});
        }
        ++index;
    }
    return out;
}

QString StorageText(int16_t type, int width)
{
    switch (type) {
    case MYI_FIELD_BLOB: return QStringLiteral("a BLOB with a %1-byte length").arg(width - 8);
    case MYI_FIELD_VARCHAR: return QStringLiteral("a VARCHAR of %1 bytes").arg(width);
    default: return QStringLiteral("%1 bytes").arg(width);
    }
}

int BlobTypeOfLengthBytes(int bytes)
{
    switch (bytes) {
    case 1: return MYSQL_TYPE_TINY_BLOB;
    case 2: return MYSQL_TYPE_BLOB;
    case 3: return MYSQL_TYPE_MEDIUM_BLOB;
    case 4: return MYSQL_TYPE_LONG_BLOB;
    default: return -1;
    }
}

bool IsBlobKind(int type)
{
    return type >= MYSQL_TYPE_TINY_BLOB && type <= MYSQL_TYPE_BLOB;
}

// Mends column from the index's record when the record fixes what the column must be;
// returns the text of what was done, or an empty text.
QString Mend(COLUMNINFO &column, const MYICOLUMNINFO &record)
{
    const int width = record.length;
    if (record.type == MYI_FIELD_BLOB && (!IsKnownType(column.nType) || IsBlobKind(column.nType))) {
        const int type = BlobTypeOfLengthBytes(width - 8);
        if (type < 0 || type == column.nType)
            return QString();
        column.nType = type;
        return QStringLiteral("it is read as the BLOB kind of a %1-byte length (type code %2)")
            .arg(width - 8)
            .arg(type);
    }
    if (record.type == MYI_FIELD_VARCHAR && (!IsKnownType(column.nType) || column.nType == MYSQL_TYPE_VARCHAR) &&
        width >= 2 && width != 257) {
        const int length = width <= 256 ? width - 1 : width - 2;
        if (column.nType == MYSQL_TYPE_VARCHAR && column.nLength == length)
            return QString();
        column.nType = MYSQL_TYPE_VARCHAR;
        column.nLength = length;
        return QStringLiteral("it is read as a VARCHAR of %1 bytes").arg(length);
    }
    if (column.nType == MYSQL_TYPE_STRING && column.nFixedBinary == FixedBinaryNone && !column.bCompressed &&
        (record.type == MYI_FIELD_NORMAL || record.type == MYI_FIELD_SKIP_ENDSPACE) && width > 0 &&
        width != column.nLength) {
        column.nLength = width;
        return QStringLiteral("it is read as a CHAR of %1 bytes").arg(width);
    }
    return QString();
}

// Key segments of text: their language byte is the low byte of the column's collation.
bool IsTextKeySegment(uint8_t type)
{
    const uint8_t kText = 1, kVarText1 = 15, kVarText2 = 17;
    return type == kText || type == kVarText1 || type == kVarText2;
}

// The collations the index's plain keys (not FULLTEXT or SPATIAL, whose segments are not
// columns) give the columns they start at: row offset -> low byte of the collation.
std::vector<std::pair<uint32_t, int>> KeyCollations(const unsigned char *bytes, int64_t length)
{
    const uint16_t kFullText = 0x80, kSpatial = 0x400;
    std::vector<std::pair<uint32_t, int>> out;
    const CMyiState state = ReadMyiState(bytes);
    int position = MyiBasePosition(state, length) + 100;
    const int keys = state.keys;
    for (int k = 0; k < keys && position < kMyiHeaderSize; ++k) {
        MYIKEYDEF def;
        position = ReadKeyDef(bytes, position, def);
        for (int s = 0; s < def.keySegs && position < kMyiHeaderSize; ++s) {
            MYIKEYSEGMENT segment;
            position = ReadKeySegment(bytes, position, segment);
            if ((def.flag & (kFullText | kSpatial)) == 0 && IsTextKeySegment(segment.type) && segment.language != 0)
                out.emplace_back(segment.start, segment.language);
        }
    }
    return out;
}

} // namespace

CIndexColumnCheck CheckColumnsAgainstIndex(const QString &indexPath, CTableDefinition &definition, bool mend)
{
    CIndexColumnCheck check;
    unsigned char bytes[kMyiHeaderSize];
    const int64_t length = ReadMyiHeaderBytes(indexPath, bytes);
    const CMyiState state = ReadMyiState(bytes);
    if (length <= 0 || !state.SoundIdentity() || definition.m_columns.empty())
        return check;
    // Deleted rows make the header unusable for reading rows by its layout, but its column
    // records are the table's all the same: they are read as in a header without them.
    for (int i = 52; i < 60; ++i)
        bytes[i] = 0xFF;
    const RowFormat format = RowFormatFromOptions(state.options);
    if (format == RowFormat::Compressed)
        return check;
    const bool packed = format == RowFormat::Packed;

    // Virtual columns have no bytes in a row: the index describes the stored-row columns.
    const bool generated = HasGeneratedColumns(definition);
    CTableDefinition stored;
    if (generated)
        DeriveStoredRowDefinition(definition, stored);
    const CTableDefinition &rows = generated ? stored : definition;

    int columns = 0;
    for (const COLUMNINFO &c : rows.m_columns)
        columns += HasIndexRecord(c) ? 1 : 0;
    int sets = 0;
    const CMyiHeaderInfo info = ParseMyiHeader(bytes, length, columns, sets);
    if (!info.bUsable)
        return check;
    check.compared = true;

    // The flag bytes have a record of their own when there are any.
    const int flagBytes = FlagBytes(rows, packed ? 0 : 1);
    const bool flagRecord = info.nStoredFields == uint32_t(columns) + 1;
    if (!flagRecord && !(info.nStoredFields == uint32_t(columns) && flagBytes == 0)) {
        check.findings << QStringLiteral("the index has %1 column records, where the .frm's %2 columns need %3; "
                                         "the rows are read by the .frm alone")
                              .arg(info.nStoredFields)
                              .arg(columns)
                              .arg(flagBytes > 0 ? columns + 1 : columns);
        return check;
    }
    const size_t first = flagRecord ? 1 : 0;
    // The index agrees with itself when its records add up to its record length.
    int64_t recordsWidth = 0;
    for (size_t e = 0; e < first + size_t(columns) && e < info.entries.size(); ++e)
        recordsWidth += info.entries[e].length;
    const bool sure = recordsWidth == int64_t(info.base.recLength);
    if (flagRecord && info.entries[0].length != flagBytes)
        check.findings << QStringLiteral("the index keeps %1 bytes of null flags in a row, the .frm's columns need %2")
                              .arg(info.entries[0].length)
                              .arg(flagBytes);

    const QStringList names = definition.RecreatedColumnNames();
    // Each stored-row column's place in the definition (they differ only with virtual columns).
    std::vector<int> place;
    {
        int index = 0;
        for (const COLUMNINFO &c : definition.m_columns) {
            if (IsStoredInRow(c))
                place.push_back(index);
            ++index;
        }
    }
    const std::vector<CExpectedRecord> expected = ExpectedRecords(rows, packed);
    std::vector<size_t> differing;
    for (size_t k = 0; k < expected.size() && first + k < info.entries.size(); ++k) {
        const CExpectedRecord &want = expected[k];
        const MYICOLUMNINFO &record = info.entries[first + k];
        const bool storageDiffers = packed && ClassOf(want.type) != ClassOf(record.type);
        if (storageDiffers || want.width != record.length ||
            !IsKnownType(std::next(rows.m_columns.begin(), want.column)->nType))
            differing.push_back(k);
    }
    // A key on a text column keeps the column's collation: a flipped collation byte in the
    // .frm shows there even when every value is text of both character sets. (A key part's
    // place is in the server's row, where MySQL 5.7 keeps virtual columns among the others:
    // with generated columns the places are not the index records'.)
    const std::vector<std::pair<uint32_t, int>> keyCollations =
        generated ? std::vector<std::pair<uint32_t, int>>() : KeyCollations(bytes, length);
    for (size_t k = 0; k < expected.size() && first + k < info.entries.size(); ++k) {
        const int column = generated && size_t(expected[k].column) < place.size() ? place[size_t(expected[k].column)]
                                                                                    : expected[k].column;
        const COLUMNINFO &c = *std::next(definition.m_columns.begin(), column);
        for (const auto &[start, language] : keyCollations) {
            if (start != info.entries[first + k].start || (c.nCharset & 0xFF) == language)
                continue;
            check.findings << QStringLiteral("column %1 (column %2): the .frm gives collation %3, the index's key on "
                                             "it collation %4 (its low byte)")
                                  .arg(names.value(column))
                                  .arg(column + 1)
                                  .arg(c.nCharset)
                                  .arg(language);
            break;
        }
    }
    // An index whose records disagree on many columns is more likely the damaged one: the
    // .frm is then mended from nothing.
    const bool fewDiffer = differing.size() <= std::max<size_t>(1, expected.size() / 4);
    for (const size_t k : differing) {
        const CExpectedRecord &want = expected[k];
        const MYICOLUMNINFO &record = info.entries[first + k];
        const bool storageDiffers = packed && ClassOf(want.type) != ClassOf(record.type);
        const int column = generated && size_t(want.column) < place.size() ? place[size_t(want.column)] : want.column;
        auto it = std::next(definition.m_columns.begin(), column);
        QString text = QStringLiteral("column %1 (column %2): the .frm gives type code %3 of length %4, ")
                           .arg(names.value(column))
                           .arg(column + 1)
                           .arg(it->nType)
                           .arg(it->nLength) +
                       (IsKnownType(it->nType) ? QStringLiteral("%1 in a row").arg(StorageText(want.type, want.width))
                                               : QStringLiteral("a type this program does not know")) +
                       QStringLiteral("; the index's column record keeps ") + StorageText(record.type, record.length);
        const QString mended = mend && sure && fewDiffer && !generated ? Mend(*it, record) : QString();
        if (!mended.isEmpty()) {
            ++check.mended;
            text += QStringLiteral("; ") + mended + QStringLiteral(", as the index keeps it");
        } else if (want.width == record.length && !storageDiffers) {
            continue; // an unknown type whose bytes fit the record: the save logs the type itself
        }
        check.findings << text;
    }
    return check;
}
