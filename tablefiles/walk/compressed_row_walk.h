#pragma once
// The walk over the records of a table compressed by myisampack. Its records follow the
// header one after another, each a head and its coded bytes; there are no deleted rows. A
// record that does not unpack is given up, and the walk looks for the next one byte by
// byte: a place where a record unpacks exactly, and the record after it too (or the data
// ends there).
#include "tablefiles/compressed/compressed_data_header.h"
#include "tablefiles/compressed/compressed_record.h"
#include "tablefiles/decode/counting_sink.h"
#include "tablefiles/decode/fixed_row_decoder.h"
#include "tablefiles/decode/row_decode_context.h"
#include "tablefiles/walk/row_ranges.h"
#include "tablefiles/walk/walk_hooks.h"

#include <cstdint>
#include <functional>
#include <memory>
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

// Where the records end: the data length the .MYI records (recordedLength, -1 when it is not
// usable), when it lies between the header and the file's end and only zero bytes follow it;
// otherwise the file's end, less the margin of zero bytes myisampack leaves after the last
// record. (An index whose length falls short of records that are there must not cost them.)
int64_t CompressedDataEnd(const CRawFile &file, int64_t headerLength, int64_t recordedLength);

// What every reader of the table's records shares.
struct CCompressedTable
{
    const CRawFile *file = nullptr;
    int64_t dataEnd = 0; // see CompressedDataEnd
    const CCompressedDataHeader *header = nullptr;
    bool packedFlags = false; // the table's rows were packed before it was compressed
    // The decoding context's layout begins with an empty entry for flag bytes the file's
    // fields do not have (its entry e is the file's field e - 1).
    bool blankFlagEntry = false;
};

// One thread's reading of the records: each unpacked on its own, then handed to a context's
// sink as a row of fixed layout.
class CCompressedRecords
{
public:
    explicit CCompressedRecords(const CCompressedTable &table);
    ~CCompressedRecords();

    // Unpacks the record at position; its length with the head, or 0 when none unpacks there.
    int64_t Unpack(int64_t position);
    // The first place from 'from' on, before limit, where a record unpacks and the one after
    // it too (or the data ends after it); limit (or the data's end) when there is none, and
    // -1 when keepGoing, asked now and then, said no.
    int64_t Search(int64_t from, int64_t limit, const std::function<bool()> &keepGoing);
    // Hands the record Unpack unpacked last to context's sink.
    void Output(int64_t position, const CRowDecodeContext &context);

private:
    class CReader;
    const CCompressedTable &m_table;
    std::unique_ptr<CReader> m_reader;
    CUnpackedRecord m_record;
    CRowImage m_image;
};

struct CCompressedWalkSetup
{
    CCompressedTable table;
    const CRowDecodeContext *context = nullptr;
    ITableWalkHooks *hooks = nullptr;
    // Asked before each record and during a search: true ends the walk (the preview's Stop,
    // its end after the header's record count). The hooks' KeepSearching is asked during a
    // search as well.
    std::function<bool()> endRequested;
    // Told where each record starts before it is decoded (null: nobody asks).
    std::function<void(int64_t)> rowStarts;
};

// The one-thread walk: rows into sink, counted into result (rowsFound, rowsDropped for
// records that do not unpack, firstError, stoppedByHook). It is also the walk the ranges
// leave their gaps to.
class CCompressedRowWalk : public IGapWalk
{
public:
    CCompressedRowWalk(const CCompressedWalkSetup &setup, CCountingSink &sink, CTableWalkResult &result);

    // Walks from the record start 'from' until it rests at a record start at or past limit
    // (reached), or the records end, or the hooks stop it.
    Outcome WalkTo(int64_t from, int64_t limit, int64_t &reached) override;

private:
    bool EndRequested() const;

    const CCompressedWalkSetup &m_setup;
    CCountingSink &m_sink;
    CTableWalkResult &m_result;
    CCompressedRecords m_records;
};
