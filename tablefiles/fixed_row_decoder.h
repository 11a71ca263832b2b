#pragma once
// Decodes one row of a MyISAM table whose rows have a fixed length (the static format):
// the null-flag bytes, then one field per .MYI column-layout entry, each exactly as wide as
// its entry says. Values go to the row sink.
#include "tablefiles/myi_header.h"
#include "tablefiles/row_sink.h"

#include <cstdint>
#include <vector>

class CTableDefinition;
class CRawFile;

// Parameters:
//   entries           the column-layout entries of the header pass (entry 0: null flags);
//   base              its base information; base.fields bounds the walk (and so does the
//                     number of entries);
//   window            the window's first byte; windowValid the number of valid bytes in it
//                     (no byte at or past it is read);
//   previewList       the definition used in the preview (save flag 0);
//   savingDefinition  the definition used when saving;
//   rowLength         the width of every entry passed is added to it;
//   filePosition      the row start in the data file (only tested for 0: row index);
//   windowOffset      the row start in the window;
//   dataFile          not used by this decoder;
//   saveFlag          0 for the preview, anything else for saving;
//   sink              where the row goes, chosen by the caller: the preview sink for save
//                     flag 0; for saving, the data-line sink (g_nSaveMode 1) or the
//                     statement sink (g_nSaveMode 2); null for any other case (no output).
// Returns 1 when the row was not decoded (the preview's entry test failed, or an entry
// after the first has width 0: the caller ends the run), otherwise 0. The decoder never
// moves the file position or the window offset; the caller moves them by rowLength.
int DecodeFixedRow(const std::vector<MYICOLUMNINFO> &entries, const MYIBASEINFO &base, unsigned char *&window,
                   int64_t windowValid, const CTableDefinition &previewList, const CTableDefinition &savingDefinition,
                   int &rowLength, const int64_t &filePosition, const int64_t &windowOffset, CRawFile *dataFile,
                   int saveFlag, IRowSink *sink);
