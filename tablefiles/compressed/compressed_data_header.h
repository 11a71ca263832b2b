#pragma once
// The header myisampack writes at the start of a compressed table's data file: how each
// field of the row is coded and the code trees, then the records one after another. The
// field widths are not in it; they are the .MYI's column-layout entries.
#include "tablefiles/compressed/huffman_bits.h"
#include "tablefiles/datafile/myi_header.h"

#include <QString>
#include <cstdint>
#include <vector>

class CRawFile;

// Bits of a field's pack type.
inline constexpr int kPackSelected = 1;    // a bit says whether the spaces are left out
inline constexpr int kPackSpaceFields = 2; // a bit says whether the field is all spaces
inline constexpr int kPackZeroFill = 4;    // the field's last bytes are zeros, not coded

struct CCompressedField
{
    int type = MYI_FIELD_NORMAL; // MyiColumnType
    int packType = 0;
    int spaceLengthBits = 0; // bits of a space or length count; for zero fill, the zero bytes
    int tree = 0;
    int64_t width = 0;       // from the .MYI entry
};

struct CCompressedDataHeader
{
    int version = 0;
    int64_t headerLength = 0; // where the first record starts
    uint32_t minPackLength = 0;
    uint32_t maxPackLength = 0;
    std::vector<CCompressedField> fields;
    std::vector<CHuffmanTree> trees;
    bool hasBlobs = false;
};

// The magic of a compressed data file: FE FE 08, then the format version.
bool IsCompressedDataFile(const unsigned char *head, int64_t size);

// Reads the header of file for the layout entries (entry 0 the null-flag bytes). False,
// with why, when the file does not start with a compressed header or the header is damaged.
bool ReadCompressedDataHeader(const CRawFile &file, const std::vector<MYICOLUMNINFO> &entries,
                              CCompressedDataHeader &header, QString &why);
