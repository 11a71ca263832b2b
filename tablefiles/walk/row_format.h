#pragma once
// Whether a table's rows are of fixed length, packed (dynamic) or compressed by myisampack.
// The table's own files say it: the options of a usable .MYI header (its pack-record and
// compressed-record bits), otherwise the create options in the .frm header. Only when
// neither can be read are the column types taken as a guess (a VARCHAR, BLOB or TEXT
// column makes packed rows unless the table was made with ROW_FORMAT=FIXED, which the
// types cannot tell).
#include "tablefiles/datafile/myi_state.h"
#include "tablefiles/definition/table_definition.h"

#include <QString>
#include <list>

enum class RowFormat { Fixed, Packed, Compressed };

enum class RowFormatSource { IndexHeader, FrmHeader, ColumnTypes };

struct CRowFormat
{
    RowFormat format = RowFormat::Fixed;
    RowFormatSource source = RowFormatSource::ColumnTypes;
    // The row-pointer size of a table of fixed rows as MyISAM chose it from the .frm's
    // MAX_ROWS (2 bytes for up to 65,535 rows, and so on); 0 when the .frm sets no MAX_ROWS
    // or cannot be read. It sets how long a narrow row is when the .MYI cannot say.
    int frmPointerLength = 0;
    // CHECKSUM=1: every row ends in one checksum byte (fixed rows too), from the same options.
    // A packed row's byte is its checksum; a fixed row's is always zero.
    bool checksum = false;
    // The checksum leaves NULL columns out: the .MYI's options say whether; without a .MYI
    // it is taken to, as the servers of today do.
    bool checksumSkipsNulls = true;
    // A compressed table's rows were packed before myisampack took them (its flag bits then
    // start at bit 0, not after a deleted mark).
    bool packedBeforeCompression = false;
};

// The option bits both headers use.
inline constexpr unsigned kOptionPackRecord = 1;
inline constexpr unsigned kOptionCompressRecord = 4;
inline constexpr unsigned kOptionChecksum = 32;
// The checksum leaves NULL columns out.
inline constexpr unsigned kOptionChecksumSkipsNulls = 1024;

// How far apart fixed rows lie in the data file. MyISAM makes a row at least one byte longer
// than a row pointer, so that a deleted row can hold the link to the next deleted one, and a
// table made with CHECKSUM=1 adds one byte to every row: a narrow table's rows are longer
// than their columns. columnsWidth: the row's columns (null flags included); pointerLength:
// the header's row-pointer size, or 0 when it is not known (the server's default of 6 then).
int64_t FixedRowStride(int64_t columnsWidth, int pointerLength, bool checksum);

// The format from option bits.
RowFormat RowFormatFromOptions(unsigned options);

// True for the column types that make MyISAM pack a table's rows.
bool ForcesPackedRows(int type);

// The decision. indexState: the .MYI's state when its header is usable, otherwise null;
// frmPath: the table's .frm (may be missing).
CRowFormat DecideRowFormat(const CMyiState *indexState, const QString &frmPath, const std::list<COLUMNINFO> &columns);

// The data file has the last word on compression: a compressed table's starts with
// myisampack's header, and no other's can (a fixed row starts with its flag byte, whose
// deleted mark makes it odd or zero; a packed row with a block type below 14). A table said
// to be compressed whose data file does not start so is read as its rows were before, and
// one whose data file does is read as compressed. A data file that cannot be read changes
// nothing.
CRowFormat ConfirmCompression(CRowFormat format, const QString &dataPath);

// The .frm beside a table file (any of its files): the path up to its last '.', then ".frm".
QString FrmPathBeside(const QString &tableFilePath);
