#pragma once
// One record of a table compressed by myisampack, unpacked into the row the server itself
// works with: the fields one after another, each as wide as its .MYI entry (CHAR padded,
// VARCHAR with its length bytes, numbers whole), so that it reads as a row of fixed length.
// A BLOB field of that row holds its length and a pointer; its bytes are kept beside it.
#include "tablefiles/compressed/compressed_data_header.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Where a record lies: its head (the coded length, and the BLOB bytes' length when the table
// has BLOBs) and the coded bytes after it.
struct CCompressedRecordHead
{
    int headBytes = 0;
    int64_t codedLength = 0;
    int64_t blobLength = 0;
};

// Reads the head of the record at p (available bytes). False when it is cut short or
// claims lengths the header rules out (outside its shortest and longest record).
bool ReadCompressedRecordHead(const CCompressedDataHeader &header, const unsigned char *p, int64_t available,
                              CCompressedRecordHead &head);

struct CUnpackedRecord
{
    std::vector<unsigned char> row;
    std::string blobBytes;
    // Per field: where its BLOB value lies in blobBytes (offset, length); -1 for other fields.
    std::vector<std::pair<int64_t, int64_t>> blobs;

    std::string_view Blob(size_t field) const
    {
        if (field >= blobs.size() || blobs[field].first < 0)
            return {};
        return std::string_view(blobBytes).substr(static_cast<size_t>(blobs[field].first),
                                                  static_cast<size_t>(blobs[field].second));
    }
};

// Unpacks the coded bytes of one record. False when they do not decode to exactly the
// record: a code that does not end, a count larger than its field, BLOB bytes beyond what
// the head gives them, or coded bytes left over or missing.
bool UnpackCompressedRecord(const CCompressedDataHeader &header, const unsigned char *coded, int64_t codedLength,
                            int64_t blobLength, CUnpackedRecord &record);
