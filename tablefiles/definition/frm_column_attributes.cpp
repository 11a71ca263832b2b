/*
 * Reads what a .frm file keeps for each column besides its type: the special byte, whether a
 * default exists, the comment, and the default's bytes from the stored default record, along with
 * the table comment. Columns are matched to field records by position, so the definition must
 * already list them in the file's order and count; if the counts differ, only the table comment is
 * read. One pass gives out null bits and leftover BIT bits and reads the flags and comments. A
 * second pass cuts each default out of the record, using the sorted field offsets to find where
 * each column ends.
 */
#include "tablefiles/definition/frm_column_attributes.h"

#include "platform/byte_order.h"
#include "tablefiles/definition/frm_field_record.h"
#include "tablefiles/definition/frm_sections.h"
#include "tablefiles/definition/table_definition.h"

#include <algorithm>
#include <vector>

namespace {

using byte_order::Byte;
using byte_order::Le16;
using byte_order::Le32;

using frm::kHeaderSize;
// Set when the column has no default; bHasDefault is its negation.
const uint8_t kNoDefault = 0x40;           // pack flag, high byte
// When set, a BIT column keeps all its bits in its own bytes and takes no leftover bits.
const uint8_t kTreatBitAsChar = 0x10;      // pack flag, high byte
// Without this option, bit 0 of the record is never given to a column and null bits start at 1.
const uint16_t kPackRecordOption = 0x0001; // header bytes 30-31
const int64_t kTableComment = 46;          // in the form information
// A length byte of 255 means the comment is not in the form information, so the table comment is
// left empty here.
const int kLongTableComment = 255;         // the comment is kept elsewhere

// Where one column's default lives in the default record; -1 marks none.
struct FieldPlace
{
    // The field record's 3-byte value minus one, so a stored 0 gives -1 and the column gets no
    // default bytes.
    int64_t offset = -1; // in the record
    int nullBit = -1;    // bit number from the record's start
    // First of leftoverCount bits that hold the BIT value's bits beyond its whole bytes. They are
    // taken from the same running count as the null bits.
    int leftoverBit = -1;
    int leftoverCount = 0;
};

// Copies the bytes one at a time through Byte, which is given n for every read.
QByteArray Slice(const unsigned char *b, int64_t n, int64_t from, int64_t length)
{
    QByteArray out;
    for (int64_t i = 0; i < length; ++i)
        out += char(Byte(b, n, from + i));
    return out;
}

bool BitSet(const QByteArray &record, int bit)
{
    const int at = bit / 8;
    // Bits count from the least significant bit of each byte, so bit 10 is bit 2 of byte 1. A bit
    // past the record's end reads as clear.
    return at < record.size() && (uchar(record[at]) >> (bit % 8)) & 1;
}

} // namespace

void ReadColumnAttributes(const unsigned char *b, int64_t n, CTableDefinition &definition)
{
    // Cleared first so that every early return leaves no comment from an earlier read.
    definition.m_tableComment.clear();
    if (n < kHeaderSize)
        return;
    const FrmSections layout = LocateFrmSections(b, n);
    if (layout.OldLayout() || layout.formVersion == 0)
        return;
    const FrmFieldSections sections = LocateFieldSections(b, n);
    if (!sections.read)
        return;
    const int tableCommentLength = int(Byte(b, n, layout.formInfo + kTableComment));
    if (tableCommentLength != kLongTableComment)
        definition.m_tableComment = Slice(b, n, layout.formInfo + kTableComment + 1, tableCommentLength);
    // Records that cannot be matched by position leave the columns' attributes as they were.
    if (sections.fieldCount != int(definition.m_columns.size()))
        return;

    // 0xFFFF at offset 14 says the key length is in the 32-bit field at offset 47.
    const int64_t keyLength = Le16(b, n, 14) == 0xFFFF ? int64_t(Le32(b, n, 47)) : int64_t(Le16(b, n, 14));
    const int64_t recordStart = Le16(b, n, 6) + keyLength;
    const int64_t recordLength = Le16(b, n, 16);
    // A record that would run past the file's end becomes empty: flags and comments are still
    // read, but defaults are not.
    const QByteArray record = recordStart + recordLength <= n ? Slice(b, n, recordStart, recordLength) : QByteArray();
    int nextBit = (Le16(b, n, 30) & kPackRecordOption) ? 0 : 1;

    std::vector<FieldPlace> places;
    int64_t comment = sections.comments;
    int i = 0;
    for (COLUMNINFO &column : definition.m_columns) {
        const int64_t at = sections.records + int64_t(frm::kFieldRecordSize) * i++;
        const uint8_t packHigh = uint8_t(Byte(b, n, at + 9));
        FieldPlace place;
        place.offset = int64_t(Byte(b, n, at + 5)) | (int64_t(Byte(b, n, at + 6)) << 8) |
                       (int64_t(Byte(b, n, at + 7)) << 16);
        --place.offset;
        // Null bits go to nullable columns in column order, so this loop must walk the columns in
        // the records' order.
        if (frm::IsNullable(packHigh))
            place.nullBit = nextBit++;
        if (column.nType == MYSQL_TYPE_BIT && !(packHigh & kTreatBitAsChar)) {
            // For example, BIT(10) keeps one whole byte at its offset and 10 & 7 = 2 leftover
            // bits.
            place.leftoverCount = column.nLength & 7;
            place.leftoverBit = nextBit;
            nextBit += place.leftoverCount;
        }
        places.push_back(place);
        column.nSpecial = uint8_t(Byte(b, n, at + 10));
        column.bHasDefault = !(packHigh & kNoDefault);
        const int64_t commentLength = Le16(b, n, at + 15);
        // The comment is taken only if it lies inside the comment section. The position still
        // advances either way, so later columns keep their place.
        if (comment + commentLength <= sections.comments + sections.commentsLength)
            column.comment = Slice(b, n, comment, commentLength);
        comment += commentLength;
    }
    if (record.isEmpty())
        return;

    // Each column's bytes run up to the next column's place (or the record's end).
    std::vector<int64_t> starts;
    for (const FieldPlace &p : places)
        starts.push_back(p.offset);
    // Sorted so upper_bound finds the nearest later column. Entries of -1 sort first and never end
    // another column.
    std::sort(starts.begin(), starts.end());
    i = 0;
    for (COLUMNINFO &column : definition.m_columns) {
        const FieldPlace &place = places[size_t(i++)];
        // Set before the offset check, so a column with no default bytes still records whether its
        // default is NULL.
        column.bDefaultNull = place.nullBit >= 0 && BitSet(record, place.nullBit);
        if (place.offset < 0 || place.offset >= record.size())
            continue;
        // upper_bound skips equal offsets, so columns that share a start both run to the next
        // larger one.
        const auto next = std::upper_bound(starts.begin(), starts.end(), place.offset);
        const int64_t end = next == starts.end() ? record.size() : std::min<int64_t>(*next, record.size());
        column.defaultBytes = record.mid(qsizetype(place.offset), qsizetype(end - place.offset));
        if (column.nType == MYSQL_TYPE_BIT) {
            // The value's whole bytes, big-endian, with the leftover bits as a first byte.
            column.defaultBytes.truncate(column.nLength / 8);
            if (place.leftoverCount > 0) {
                int leftover = 0;
                for (int k = 0; k < place.leftoverCount; ++k)
                    leftover |= int(BitSet(record, place.leftoverBit + k)) << k;
                column.defaultBytes.prepend(char(leftover));
            }
        }
    }
}

// Reads the whole file with ReadWholeFrm, then parses those bytes with the overload above.
void ReadColumnAttributes(const QString &frmPath, CTableDefinition &definition)
{
    const QByteArray bytes = ReadWholeFrm(frmPath);
    ReadColumnAttributes(reinterpret_cast<const unsigned char *>(bytes.constData()), bytes.size(), definition);
}
