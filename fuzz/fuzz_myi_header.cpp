// The .MYI header pass over arbitrary bytes: the first two bytes choose the definition's
// column count and SET count, the rest is the file.
#include "fuzz_support.h"

#include "tablefiles/datafile/myi_header.h"

#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzInitialise();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzAnswerMessageBoxes();
    if (size < 2)
        return 0;
    const int columns = data[0] % 64;
    int setColumns = data[1] % 8;
    data += 2;
    size -= 2;
    std::vector<unsigned char> buffer(kMyiHeaderSize, 0);
    std::memcpy(buffer.data(), data, std::min<size_t>(size, buffer.size()));
    CMyiHeaderInfo info = ParseMyiHeader(buffer.data(), static_cast<int64_t>(size), columns, setColumns);
    (void)info;
    return 0;
}
