// The data file of a table compressed by myisampack: its header with the code trees, then
// its records unpacked one after another, stepping one byte on where none unpacks (as the
// walk's search does). Input: a field count n (one
// byte, 1 to 32), n field widths (16-bit little-endian, below 1,024), then the data file.
#include "fuzz_support.h"

#include "tablefiles/compressed/compressed_data_header.h"
#include "tablefiles/compressed/compressed_record.h"
#include "tablefiles/datafile/raw_file.h"

#include <vector>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzInitialise();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const size_t fields = data[0];
    if (fields < 1 || fields > 32 || size < 1 + 2 * fields)
        return 0;
    std::vector<MYICOLUMNINFO> entries(fields);
    for (size_t i = 0; i < fields; ++i)
        entries[i].length = static_cast<uint16_t>((data[1 + 2 * i] | data[2 + 2 * i] << 8) & 0x3FF);
    data += 1 + 2 * fields;
    size -= 1 + 2 * fields;
    const QString path = FuzzFolder() + QStringLiteral("/t.MYD");
    if (!FuzzWriteFile(path, data, size))
        return 0;
    CRawFile file;
    if (!file.Open(path))
        return 0;
    CCompressedDataHeader header;
    QString why;
    if (!ReadCompressedDataHeader(file, entries, header, why))
        return 0;
    CUnpackedRecord record;
    int64_t at = header.headerLength;
    for (int steps = 0; at < int64_t(size) && steps < 20000; ++steps) {
        CCompressedRecordHead head;
        int64_t next = at + 1;
        if (ReadCompressedRecordHead(header, data + at, int64_t(size) - at, head)) {
            const int64_t codedAt = at + head.headBytes;
            if (head.codedLength <= int64_t(size) - codedAt && head.blobLength <= head.codedLength * 8 &&
                UnpackCompressedRecord(header, data + codedAt, head.codedLength, head.blobLength, record))
                next = codedAt + head.codedLength;
        }
        at = next;
    }
    return 0;
}
