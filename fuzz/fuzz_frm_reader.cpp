// The .frm readers (the classic reader and the tolerant one behind it) over arbitrary bytes.
#include "fuzz_support.h"

#include "tablefiles/definition/table_definition.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzInitialise();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzAnswerMessageBoxes();
    const QString path = FuzzFolder() + QStringLiteral("/t.frm");
    if (!FuzzWriteFile(path, data, size))
        return 0;
    CTableDefinition list;
    list.LoadTableDefinition(path);
    CTableDefinition tolerant;
    tolerant.ReadFrmFallback(path);
    return 0;
}
