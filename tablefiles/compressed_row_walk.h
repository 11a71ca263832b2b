#pragma once
// The walk over the records of a table compressed by myisampack. Its records follow the
// header one after another, each a head and its coded bytes; there are no deleted rows. A
// record that does not unpack is given up, and the walk looks for the next one byte by
// byte: a place where a record unpacks exactly, and the record after it too (or the data
// ends there).
#include "tablefiles/compressed_data_header.h"
#include "tablefiles/counting_sink.h"
#include "tablefiles/row_decode_context.h"
#include "tablefiles/table_walk.h"

#include <cstdint>
#include <functional>
#include <vector>

class CRawFile;
class CTableDefinition;

// The fields of a compressed table's records and their widths: the .MYI's layout entries
// when the header is usable and has one per field of the definition; otherwise the widths
// the definition gives its fields in the server's row. A table whose rows were packed and
// that has no NULL column has no flag bytes, and so no entry for them (flagEntry false).
struct CCompressedFields
{
    std::vector<MYICOLUMNINFO> entries;
    bool flagEntry = true;
};
CCompressedFields CompressedFields(const CMyiHeaderInfo &header, const CTableDefinition &definition,
                                   bool packedBeforeCompression);

struct CCompressedWalkSetup
{
    const CRawFile *file = nullptr;
    int64_t dataEnd = 0; // see CompressedDataEnd
    const CCompressedDataHeader *header = nullptr;
    const CRowDecodeContext *context = nullptr;
    bool packedFlags = false; // the table's rows were packed before it was compressed
    // The context's layout begins with an empty entry for flag bytes the file's fields do
    // not have (its entry e is the file's field e - 1).
    bool blankFlagEntry = false;
    ITableWalkHooks *hooks = nullptr;
    // Asked before each record and during a search: true ends the walk (the preview's Stop,
    // its end after the header's record count). The hooks' KeepSearching is asked during a
    // search as well.
    std::function<bool()> endRequested;
};

// Where the records end: the data length the .MYI records (recordedLength, -1 when it is not
// usable), when it lies between the header and the file's end; otherwise the file's end,
// less the margin of zero bytes myisampack leaves after the last record.
int64_t CompressedDataEnd(const CRawFile &file, int64_t headerLength, int64_t recordedLength);

// Walks every record into sink; adds to result's rowsFound, rowsDropped, firstError and
// stoppedByHook.
void WalkCompressedRows(const CCompressedWalkSetup &setup, CCountingSink &sink, CTableWalkResult &result);
