/*
 * Reads the .MYI header and returns its stored AUTO_INCREMENT counter, or -1 when the header is
 * short, lacks the MyISAM mark, or holds a value too large for int64_t.
 */
#include "tablefiles/datafile/myi_auto_increment.h"

#include "tablefiles/datafile/myi_header.h"

#include <vector>

int64_t ReadMyiAutoIncrement(const QString &myiPath)
{
    std::vector<unsigned char> buffer(kMyiHeaderSize);
    const int64_t length = ReadMyiHeaderBytes(myiPath, buffer.data());
    const CMyiState state = ReadMyiState(buffer.data());
    // The counter's 8 bytes end at 100.
    if (length < 100 || !state.bMyisamMark)
        return -1;
    return state.autoIncrement > uint64_t(INT64_MAX) ? -1 : int64_t(state.autoIncrement);
}
