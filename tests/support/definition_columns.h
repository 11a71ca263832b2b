#pragma once
// One property of every column of a loaded definition, in column order, for comparing a
// reader's result with what a table was made with.
#include "tablefiles/definition/table_definition.h"

#include <vector>

std::vector<int> ColumnTypes(const CTableDefinition &definition);
std::vector<int> ColumnLengths(const CTableDefinition &definition);
std::vector<int> ColumnKeyFlags(const CTableDefinition &definition);
