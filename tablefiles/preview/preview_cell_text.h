#pragma once
// The text a preview cell shows, kept in the preview's batches as UTF-8: a value of a text
// column (CHAR, VARCHAR, TEXT, ENUM, SET) decoded by the character set its .frm records, as
// the server reads it; the bytes of other columns one character per byte, as always; and
// the program's own texts (numbers, dates, "null", a BLOB's size) as they are.
#include "tablefiles/decode/row_sink.h"
#include "tablefiles/preview/preview_row_model.h"

#include <string_view>
#include <vector>

class CTableDefinition;

class CPreviewCellTexts
{
public:
    // Takes each column's character set from the definition; set before the rows come.
    void Set(const CTableDefinition &definition);

    // Appends the value of the column-th cell of a row to batch.
    void AddValue(CPreviewRowBatch &batch, size_t column, std::string_view saved, std::string_view shown,
                  CellKind kind) const;
    // Appends a text of the program's own (ASCII) to batch.
    static void AddOwn(CPreviewRowBatch &batch, std::string_view shown) { batch.AddCell(shown.data(), shown.size()); }

private:
    // The collation of each column whose values are text, -1 for the others; and whether
    // that character set keeps every character in two or four bytes.
    std::vector<int> m_collations;
    std::vector<bool> m_wide;
};
