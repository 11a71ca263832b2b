// MySQL binary JSON turned into text, over arbitrary bytes: every input is either refused,
// leaving the text as it was, or converted without a read outside the value.
#include "tablefiles/values/mysql_json_text.h"

#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // A copy of exactly the input's bytes, so that the sanitizer sees any read past them.
    const std::vector<unsigned char> value(data, data + size);
    std::string text = "x";
    if (!AppendMySqlJsonText(text, value.data(), static_cast<int64_t>(value.size())) && text != "x")
        std::abort();
    return 0;
}
