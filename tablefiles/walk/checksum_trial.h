#pragma once
// Whether a table's packed records keep the checksum the decoder computes. A server whose
// checksum is not one the decoder knows (an older release's, or one that counts NULL
// columns another way) would have every row of the table taken for damage; so before the
// walk, the first whole records at the start of the data file are read with the check and
// with the checksum byte passed over. When some read whole without the check and none with
// it, the checksum is not this table's, and the rows are read with the byte unchecked. One
// sound record that agrees with its checksum is enough to keep it: damage does not make a
// record agree.
#include "tablefiles/datafile/row_block_walker.h"

struct CRowDecodeContext;

// context: the table's decoding context with the checksum on; window: the data file's
// window as the walk's start left it; byDefinition: the rows are read with the layout
// derived from the definition.
bool ChecksumFitsTable(const CRowDecodeContext &context, const CDataWindow &window, bool byDefinition);
