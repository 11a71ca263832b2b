/*
 * Maps the values decoded for the stored columns onto the table's columns. The constructor
 * records, for each stored column, its table column number and whether its value is passed on.
 * Every value call goes through NextColumn, which in a preview first emits empty cells for the
 * virtual columns it skips; EndRow fills in any that remain. BeginRow resets both counters, so
 * value calls must fall between BeginRow and EndRow.
 */
#include "tablefiles/decode/generated_columns_sink.h"

CGeneratedColumnsSink::CGeneratedColumnsSink(const CTableDefinition &full, bool preview, IRowSink *inner)
    : m_pInner(inner), m_bPreview(preview)
{
    size_t index = 0;
    for (const COLUMNINFO &c : full.m_columns) {
        if (IsStoredInRow(c)) {
            m_storedColumns.push_back(index);
            m_passed.push_back(preview || IsSavedValue(c));
        }
        ++index;
    }
    // Counts every column, stored or not, so EndRow can fill in trailing virtual columns.
    m_nColumns = index;
}

void CGeneratedColumnsSink::EmptyCellsUpTo(size_t upTo)
{
    if (!m_bPreview)
        return;
    // With column 1 virtual, the value for column 2 first emits one empty cell for column 1.
    for (; m_nextColumn < upTo; ++m_nextColumn)
        m_pInner->NoValue({});
}

bool CGeneratedColumnsSink::NextColumn()
{
    if (m_nextStored >= m_storedColumns.size()) {
        // More values than stored columns: the decoders never give them, but a value is
        // never lost silently either.
        ++m_nextStored;
        // Passed on rather than dropped.
        return true;
    }
    const size_t column = m_storedColumns[m_nextStored];
    const bool passed = m_passed[m_nextStored];
    ++m_nextStored;
    EmptyCellsUpTo(column);
    m_nextColumn = column + 1;
    return passed;
}

void CGeneratedColumnsSink::BeginRow(int rowIndex)
{
    m_nextStored = 0;
    m_nextColumn = 0;
    m_pInner->BeginRow(rowIndex);
}

void CGeneratedColumnsSink::Value(std::string_view saved, std::string_view shown, CellKind kind)
{
    if (NextColumn())
        m_pInner->Value(saved, shown, kind);
}

void CGeneratedColumnsSink::Null(std::string_view shown)
{
    if (NextColumn())
        m_pInner->Null(shown);
}

void CGeneratedColumnsSink::NoValue(std::string_view shown)
{
    if (NextColumn())
        m_pInner->NoValue(shown);
}

void CGeneratedColumnsSink::BeginValue(std::string_view shown, CellKind kind)
{
    m_bPassingLong = NextColumn();
    if (m_bPassingLong)
        m_pInner->BeginValue(shown, kind);
}

void CGeneratedColumnsSink::ValuePart(std::string_view part)
{
    if (m_bPassingLong)
        m_pInner->ValuePart(part);
}

void CGeneratedColumnsSink::EndValue()
{
    if (m_bPassingLong)
        m_pInner->EndValue();
    // Reset after each long value, so only the parts between an unpassed BeginValue and its
    // EndValue are dropped.
    m_bPassingLong = true;
}

bool CGeneratedColumnsSink::WantsValueBytes() const
{
    return m_pInner->WantsValueBytes();
}

void CGeneratedColumnsSink::EndRow()
{
    EmptyCellsUpTo(m_nColumns);
    m_pInner->EndRow();
}

void CGeneratedColumnsSink::AbandonRow()
{
    // No empty cells are filled in for an abandoned row.
    m_pInner->AbandonRow();
}
