/*
 * Compares each .frm column's width in the server's row, as its type and length imply it, with the
 * width implied by where its field record places it. First the current .frm image is located, and
 * the header's row length is checked against the form information's. Then each record's place is
 * read, the fields are sorted by place, and each width is taken as the distance to the next place
 * or to the row's end. Last, the definition's columns are walked beside the records, with ENUM and
 * SET columns paired with their byte sizes in column order. A bad row length or place ends the
 * check with that one finding.
 */
#include "tablefiles/decode/frm_row_widths_check.h"

#include "platform/byte_order.h"
#include "tablefiles/decode/derived_layout.h"
#include "tablefiles/decode/row_layout.h"
#include "tablefiles/decode/stored_value_output.h"
#include "tablefiles/definition/frm_field_record.h"
#include "tablefiles/definition/frm_sections.h"
#include "tablefiles/definition/table_definition.h"

#include <algorithm>
#include <numeric>
#include <vector>

namespace {

// The row's length in the .frm header and again in the form information.
const qint64 kHeaderRowLength = 16;
const qint64 kFormRowLength = 266;

// A column's width in the server's row by its type and length; -1 when the type is unknown.
int RowWidth(const COLUMNINFO &c, int enumSetBytes)
{
    // An unknown type gives -1, which the caller takes as nothing to compare.
    if (!IsKnownType(c.nType))
        return -1;
    if (c.nType == MYSQL_TYPE_VARCHAR)
        return c.nLength + (c.nLength > 255 ? 2 : 1);
    if (const int lengthBytes = BlobLengthBytes(c.nType))
        return lengthBytes + 8; // the length, then a pointer to the value
    if (c.nType == MYSQL_TYPE_VAR_STRING)
        return c.nLength;
    return DefinitionFieldSize(c, enumSetBytes);
}

} // namespace

QStringList CheckFrmRowWidths(const QByteArray &frm, const CTableDefinition &definition)
{
    CCurrentFrmImage image;
    // An .frm whose current image cannot be located yields no findings at all.
    if (!LocateCurrentFrm(frm, image))
        return {};
    const unsigned char *b = image.bytes;
    const qint64 size = image.size;
    const int count = image.fields.fieldCount;
    QStringList findings;
    const qint64 rowLength = byte_order::Le16(b, size, kHeaderRowLength);
    const qint64 formRowLength = byte_order::Le16(b, size, image.sections.formInfo + kFormRowLength);
    if (rowLength != formRowLength) {
        findings << QStringLiteral("the .frm's header gives a row of %1 bytes, its form information %2 bytes")
                        .arg(rowLength)
                        .arg(formRowLength);
        // Without one agreed row length no place can be bounded, so the check stops here.
        return findings;
    }

    // Each field's place in the row, counted from 1; the row ends at its length + 1.
    std::vector<qint64> place(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const qint64 record = image.fields.records + qint64(frm::kFieldRecordSize) * i;
        // A 24-bit little-endian place taken from bytes 5 to 7 of each record.
        place[size_t(i)] = qint64(b[record + 5]) | (qint64(b[record + 6]) << 8) | (qint64(b[record + 7]) << 16);
        // rowLength + 1 is allowed, since a field of no width may sit at the row's very end.
        if (place[size_t(i)] < 1 || place[size_t(i)] > rowLength + 1) {
            findings << QStringLiteral("field %1 of the .frm is placed at byte %2 of a row of %3 bytes")
                            .arg(i + 1)
                            .arg(place[size_t(i)] - 1)
                            .arg(rowLength);
            return findings;
        }
    }
    // The fields in row order (a field of no width shares its place with the next one).
    std::vector<int> order(static_cast<size_t>(count));
    std::iota(order.begin(), order.end(), 0);
    // The stable sort keeps record order among equal places, so the earlier field of a shared
    // place gets width 0: places 1, 3, 3, 7 in a row of 10 give widths 2, 0, 4, 4.
    std::stable_sort(order.begin(), order.end(), [&](int x, int y) { return place[size_t(x)] < place[size_t(y)]; });
    std::vector<qint64> width(static_cast<size_t>(count));
    for (size_t k = 0; k < order.size(); ++k) {
        const qint64 next = k + 1 < order.size() ? place[size_t(order[k + 1])] : rowLength + 1;
        width[size_t(order[k])] = next - place[size_t(order[k])];
    }

    const std::vector<int> enumSet = EnumSetSizes(definition);
    size_t enumSetIndex = 0;
    const QStringList names = definition.RecreatedColumnNames();
    int i = 0;
    // Columns are paired with records by position; once the records run out, the remaining columns
    // go unchecked.
    for (const COLUMNINFO &c : definition.m_columns) {
        if (i >= count)
            break;
        int enumSetBytes = 1;
        if (c.nType == MYSQL_TYPE_ENUM || c.nType == MYSQL_TYPE_SET)
            enumSetBytes = enumSetIndex < enumSet.size() ? enumSet[enumSetIndex++] : 1;
        const int wanted = RowWidth(c, enumSetBytes);
        // Columns of unknown type are never reported.
        if (wanted >= 0 && wanted != width[size_t(i)])
            findings << QStringLiteral("column %1 (column %2): its type code %3 and length %4 take %5 bytes in a row, "
                                       "the .frm's row layout gives it %6")
                            .arg(names.value(i))
                            .arg(i + 1)
                            .arg(c.nType)
                            .arg(c.nLength)
                            .arg(wanted)
                            .arg(width[size_t(i)]);
        ++i;
    }
    return findings;
}
