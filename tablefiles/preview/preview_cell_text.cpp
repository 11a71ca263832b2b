#include "tablefiles/preview/preview_cell_text.h"

#include "tablefiles/definition/charset_text.h"
#include "tablefiles/definition/frm_field_record.h"
#include "tablefiles/definition/table_definition.h"

#include <string>

namespace {

// True when the shown text is (part of) the stored value: it starts inside the value's
// bytes (it may run on over the padding that the value leaves out), or is the same text.
bool OfTheValue(std::string_view shown, std::string_view saved)
{
    if (shown == saved)
        return true;
    return saved.data() && shown.data() >= saved.data() && shown.data() <= saved.data() + saved.size();
}

} // namespace

void CPreviewCellTexts::Set(const CTableDefinition &definition)
{
    m_collations.clear();
    m_wide.clear();
    for (const COLUMNINFO &column : definition.m_columns) {
        const bool text = IsCharsetTextType(column.nType) && column.nCharset != frm::kBinaryCharset;
        m_collations.push_back(text ? int(column.nCharset) : -1);
        m_wide.push_back(text && CharsetIsWide(column.nCharset));
    }
}

void CPreviewCellTexts::AddValue(CPreviewRowBatch &batch, size_t column, std::string_view saved,
                                 std::string_view shown, CellKind kind) const
{
    if (kind == CellKind::Rendered || kind == CellKind::Literal || kind == CellKind::Utf8Text) {
        AddOwn(batch, shown);
        return;
    }
    const int collation = column < m_collations.size() ? m_collations[column] : -1;
    const bool wide = collation >= 0 && m_wide[column];
    // Most cells are ASCII, which every other character set reads as itself.
    if (!wide && IsAscii(shown)) {
        AddOwn(batch, shown);
        return;
    }
    thread_local std::string text;
    text.clear();
    if (collation < 0) {
        AppendLatin1AsUtf8(text, shown);
    } else if (wide) {
        // Every character holds zero bytes, so the text up to the first one says nothing:
        // the whole stored value is shown. A text that is not the value's own (a size) stays
        // as it is, and so does the "null" of an empty value.
        if (!saved.empty() && (OfTheValue(shown, saved) || shown.empty() || shown == "null"))
            AppendCharsetBytesAsUtf8(text, saved, collation);
        else
            AppendLatin1AsUtf8(text, shown);
    } else if (OfTheValue(shown, saved)) {
        AppendCharsetBytesAsUtf8(text, shown, collation);
    } else {
        AppendLatin1AsUtf8(text, shown); // the program's own text
    }
    batch.AddCell(text.data(), text.size());
}
