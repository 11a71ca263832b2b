#pragma once
// The stored form of a value of a MariaDB COMPRESSED column. A non-empty value starts with
// one header byte: its high four bits name the method (0: the plain bytes follow, 8: zlib).
// A zlib value's header keeps in its low three bits how many big-endian bytes after it hold
// the value's length before compression, and in bit 3 whether the stream is raw deflate
// (no zlib wrapper); the stream follows those length bytes. An empty value is stored
// empty, without a header.
#include "tablefiles/definition/table_definition.h"

#include <cstdint>
#include <functional>
#include <string_view>

struct CCompressedHeader
{
    enum class Form {
        Plain,    // the value's bytes follow the header byte as they are
        Deflated, // a zlib stream follows the header and its length bytes
        Damaged,  // a method this program cannot read, or a header cut short
    };
    Form form = Form::Damaged;
    int headerBytes = 0;        // the bytes before the value's bytes or the stream
    int64_t originalLength = 0; // Deflated: the length the header gives before compression
    bool rawDeflate = false;    // Deflated: a stream without the zlib wrapper
};

// The header of a stored value p[0 .. size), size > 0.
CCompressedHeader ReadCompressedHeader(const unsigned char *p, int64_t size);

// The most bytes a value of the compressed column can hold: the VARCHAR's declared bytes
// (its nLength less the header byte), or the maximum of its TEXT/BLOB type.
int64_t CompressedColumnMaximum(const COLUMNINFO &column);

// What inflating a stream came to.
enum class InflateResult {
    Ended,   // the stream ended within its length; every byte went to the output
    Damaged, // the stream does not inflate, is cut short, or inflates beyond its length
    Stopped, // the output asked to stop
};

// Inflates the stream of streamSize bytes that read(at, n) hands over piece by piece (a
// pointer valid until the next call) and passes what comes out to output in pieces of at
// most 64 KiB; output returns false to stop. At most maxLength bytes may come out. Memory
// stays bounded whatever the stream says.
InflateResult InflateStream(const CCompressedHeader &header, int64_t streamSize, int64_t maxLength,
                            const std::function<const unsigned char *(int64_t at, int64_t n)> &read,
                            const std::function<bool(std::string_view part)> &output);
