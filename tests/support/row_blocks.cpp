/*
 * Lists the row blocks of a dynamic data file by walking it with the program's own
 * CRowBlockWalker, from one row start to the next, until the walk ends or meets a header of
 * unknown type.
 */
#include "support/row_blocks.h"

#include "tablefiles/datafile/row_block_walker.h"

std::vector<std::pair<int64_t, int>> RowBlocks(const QString &dataPath)
{
    std::vector<std::pair<int64_t, int>> blocks;
    CRowBlockWalker walker;
    walker.SetTableKind(true, false);
    if (!walker.OpenDataFile(dataPath))
        return blocks;
    walker.Start();
    while (walker.NextRowStart()) {
        const int64_t start = walker.Position();
        // An unknown header ends the list without failing, so the blocks before it are still
        // returned.
        if (!walker.Header().bKnownType)
            break;
        blocks.emplace_back(start, walker.Header().nHeaderLength);
        walker.Advance(RowDecoderKind::Dynamic, start, 0);
    }
    walker.Close();
    return blocks;
}
