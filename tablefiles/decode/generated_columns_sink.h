#pragma once
// Between the row decoders of a table with generated columns and the caller's sink. The
// decoders read the stored-row definition (the columns the row holds); this sink gives
// the caller the columns it shows or saves:
// - the preview gets one cell per column of the table; a virtual column's cell is empty
//   (its value is computed by the server when read and is not in the file);
// - a save leaves out the values of the columns it recreates as generated ones (the
//   server that loads the rows computes them again) and passes on all the others.
#include "tablefiles/decode/row_sink.h"
#include "tablefiles/definition/table_definition.h"

#include <vector>

class CGeneratedColumnsSink : public IRowSink
{
public:
    // full: the table's definition; preview: true for the preview's cells, false for a save.
    CGeneratedColumnsSink(const CTableDefinition &full, bool preview, IRowSink *inner);

    void BeginRow(int rowIndex) override;
    void Value(std::string_view saved, std::string_view shown, CellKind kind) override;
    void Null(std::string_view shown) override;
    void NoValue(std::string_view shown) override;
    void BeginValue(std::string_view shown, CellKind kind) override;
    void ValuePart(std::string_view part) override;
    void EndValue() override;
    bool WantsValueBytes() const override;
    void EndRow() override;
    void AbandonRow() override;

private:
    // Moves to the next stored column; true when its value goes on to the caller's sink.
    bool NextColumn();
    // The preview's empty cells of virtual columns before column 'upTo' (of the table).
    void EmptyCellsUpTo(size_t upTo);

    IRowSink *m_pInner;
    bool m_bPreview;
    std::vector<size_t> m_storedColumns; // the table's column number of each stored column
    std::vector<bool> m_passed;          // per stored column: its value goes on
    size_t m_nColumns = 0;
    size_t m_nextStored = 0; // the stored column the next value belongs to
    size_t m_nextColumn = 0; // the table's column the preview's next cell belongs to
    bool m_bPassingLong = true;
};
