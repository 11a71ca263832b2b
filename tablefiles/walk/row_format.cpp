/*
 * Decides how a MyISAM table's rows are stored. The .MYI header's options are used when given,
 * then the .frm header's create options, then the column types alone. ConfirmCompression then
 * checks the data file's first bytes and can turn the compressed format on or off. FixedRowStride
 * gives the length a fixed row takes in the file.
 */
#include "tablefiles/walk/row_format.h"

#include <algorithm>

#include "platform/byte_order.h"
#include "platform/file_names.h"
#include "tablefiles/compressed/compressed_data_header.h"

#include <QFile>

RowFormat RowFormatFromOptions(unsigned options)
{
    if (options & kOptionCompressRecord)
        return RowFormat::Compressed;
    return (options & kOptionPackRecord) ? RowFormat::Packed : RowFormat::Fixed;
}

bool ForcesPackedRows(int type)
{
    return IsDynamicType(type) || type == MYSQL_TYPE_GEOMETRY || type == MYSQL_TYPE_JSON;
}

QString FrmPathBeside(const QString &tableFilePath)
{
    return PathWithExtension(tableFilePath, QStringLiteral(".frm"));
}

namespace {

// The pointer size MyISAM takes for a file of count records or bytes (mi_get_pointer_length).
int PointerLengthFor(uint64_t count)
{
    // Worked example: a count of 70000 passes the 16-bit test (at least 65536), giving 3, and
    // fails the 24-bit one, so the result is 3. A count of 0 gives 2, and the loop stops at 56
    // bits, so the result is at most 7.
    int length = 2;
    for (int bits = 16; bits < 56 && count >= (uint64_t(1) << bits); bits += 8)
        ++length;
    return length;
}

// The create options of a .frm header (16 bits, little-endian, at offset 30), when the
// file opens with the .frm identification (FE 01), and the row-pointer size of fixed rows
// its MAX_ROWS gives (0 without one).
bool ReadFrmCreateOptions(const QString &frmPath, unsigned &options, int *fixedPointerLength)
{
    const QString found = FindFileNoCase(frmPath);
    if (found.isEmpty())
        return false;
    QFile file(found);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = file.read(32);
    const auto *bytes = reinterpret_cast<const unsigned char *>(head.constData());
    // Needs all 32 bytes and the FE 01 identification; otherwise options and the pointer length
    // are left unset.
    if (head.size() < 32 || bytes[0] != 0xFE || bytes[1] != 0x01)
        return false;
    options = byte_order::Le16(bytes, head.size(), 30);
    // MAX_ROWS at 18; a table of fixed rows addresses its rows by number.
    const uint32_t maxRows = byte_order::Le32(bytes, head.size(), 18);
    *fixedPointerLength = maxRows ? PointerLengthFor(maxRows) : 0;
    return true;
}

} // namespace

CRowFormat DecideRowFormat(const CMyiState *indexState, const QString &frmPath, const std::list<COLUMNINFO> &columns)
{
    CRowFormat decision;
    unsigned options = 0;
    // The .frm is read before the index is looked at, so frmPointerLength is filled whenever the
    // .frm reads, even when the index header decides the format.
    const bool frmRead = !frmPath.isEmpty() && ReadFrmCreateOptions(frmPath, options, &decision.frmPointerLength);
    if (indexState) {
        const unsigned indexOptions = indexState->options;
        decision.format = RowFormatFromOptions(indexOptions);
        decision.checksum = (indexOptions & kOptionChecksum) != 0;
        decision.checksumSkipsNulls = (indexOptions & kOptionChecksumSkipsNulls) != 0;
        decision.packedBeforeCompression = (indexOptions & kOptionPackRecord) != 0;
        // Only the index header supplies checksumSkipsNulls.
        decision.source = RowFormatSource::IndexHeader;
        return decision;
    }
    if (frmRead) {
        decision.format = RowFormatFromOptions(options);
        decision.checksum = (options & kOptionChecksum) != 0;
        decision.packedBeforeCompression = (options & kOptionPackRecord) != 0;
        decision.source = RowFormatSource::FrmHeader;
        return decision;
    }
    // No column type leads to Compressed here: one type that forces packed rows is enough for
    // Packed.
    decision.source = RowFormatSource::ColumnTypes;
    decision.format = RowFormat::Fixed;
    for (const COLUMNINFO &c : columns) {
        if (ForcesPackedRows(c.nType)) {
            decision.format = RowFormat::Packed;
            break;
        }
    }
    return decision;
}

CRowFormat ConfirmCompression(CRowFormat format, const QString &dataPath)
{
    const QString found = FindFileNoCase(dataPath);
    QFile file(found);
    // A missing or unreadable file, or one shorter than 4 bytes, leaves the decision unchanged.
    if (found.isEmpty() || !file.open(QIODevice::ReadOnly))
        return format;
    const QByteArray head = file.read(4);
    if (head.size() < 4)
        return format;
    const bool compressedFile =
        IsCompressedDataFile(reinterpret_cast<const unsigned char *>(head.constData()), head.size());
    if (compressedFile && format.format != RowFormat::Compressed) {
        // Records whether the options described packed rows, so the layout from before compression
        // is kept.
        format.packedBeforeCompression = format.format == RowFormat::Packed;
        format.format = RowFormat::Compressed;
    } else if (!compressedFile && format.format == RowFormat::Compressed) {
        // The options said compressed but the file is not, so the format falls back to the layout
        // kept from before compression.
        format.format = format.packedBeforeCompression ? RowFormat::Packed : RowFormat::Fixed;
    }
    return format;
}

int64_t FixedRowStride(int64_t columnsWidth, int pointerLength, bool checksum)
{
    if (columnsWidth <= 0)
        return columnsWidth;
    // A pointer length outside 2 to 8 is taken as 6.
    const int pointer = pointerLength >= 2 && pointerLength <= 8 ? pointerLength : 6;
    // Worked example: columns of 3 bytes, pointer 6, with checksum: max(3, 7) + 1 = 8. A width of
    // zero or less is returned unchanged.
    return std::max<int64_t>(columnsWidth, pointer + 1) + (checksum ? 1 : 0);
}
