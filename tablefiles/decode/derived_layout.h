#pragma once
// The layout a MyISAM server gives a table's stored rows, derived from the definition alone:
// the width of each ENUM and SET column, the built-in size of each column in a row of fixed
// length, and the column-layout entries of a packed row. Used where the .MYI's own entries
// are missing or cannot be trusted.
#include "tablefiles/datafile/myi_header.h"
#include "tablefiles/definition/table_definition.h"

#include <vector>

// The bytes of the length that leads a BLOB-like value of this type (0 for other types).
int BlobLengthBytes(int type);

// Bytes of the ENUM and SET columns, in column order, from the value lists of the chain:
// an ENUM of up to 255 values takes one byte, more take two; a SET takes one byte per eight
// members (five to eight bytes: eight). Columns past the chain take one byte.
std::vector<int> EnumSetSizes(const CTableDefinition &definition);

// The built-in storage size of a column in a row of fixed length (0 for the variable-length
// types, whose size depends on their stored length, and for unknown codes).
int DefinitionFieldSize(const COLUMNINFO &column, int enumSetBytes);

// The column-layout entries a MyISAM server gives a table with dynamic rows, derived from
// the definition (entry 0 the null-flag bytes when there are nullable columns), and the
// number of pack-flag bytes they need.
std::vector<MYICOLUMNINFO> DeriveDynamicLayout(const CTableDefinition &definition, int &packBytes);
