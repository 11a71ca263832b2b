#pragma once
// The row blocks of a sound dynamic data file, for tests that damage one block on purpose.
#include <QString>

#include <cstdint>
#include <utility>
#include <vector>

// The blocks found the way a walk finds them: from each block's header to the next. Each
// entry is a block's start and its header's length; empty when the file cannot be opened.
std::vector<std::pair<int64_t, int>> RowBlocks(const QString &dataPath);
