/*
 * Counts, over a sample of a table's rows, how many saved values of each text column are well
 * formed in that column's character set. The check sink gives each saved column a slot, either a
 * tally in the sample or -1, and moves one slot forward on every value callback, so columns stay
 * matched only while the walk reports saved columns in definition order. A save-mode table walk
 * feeds the sink, and the hooks end it once the sample holds maxRows read rows.
 */
#include "tablefiles/walk/column_charset_sample.h"

#include "tablefiles/decode/row_sink.h"
#include "tablefiles/definition/table_definition.h"
#include "tablefiles/values/charset_well_formed.h"
#include "tablefiles/walk/table_walk.h"

namespace {

// Only character and blob columns count, and only when they are not fixed binary and their charset
// has a well-formedness check.
bool IsCheckedTextColumn(const COLUMNINFO &c)
{
    switch (c.nType) {
    case MYSQL_TYPE_STRING:
    case MYSQL_TYPE_VARCHAR:
    case MYSQL_TYPE_VAR_STRING:
    case MYSQL_TYPE_TINY_BLOB:
    case MYSQL_TYPE_BLOB:
    case MYSQL_TYPE_MEDIUM_BLOB:
    case MYSQL_TYPE_LONG_BLOB:
        return c.nFixedBinary == FixedBinaryNone && CharsetIsCheckable(c.nCharset);
    default:
        return false;
    }
}

// Takes the saved values of a row in turn and checks those of the checked columns. A value
// handed over in parts (a long one) is passed over: its parts may cut a character.
class CCharsetCheckSink : public IRowSink
{
public:
    CCharsetCheckSink(const CTableDefinition &definition, CColumnCharsetSample &sample) : m_sample(sample)
    {
        // index counts every definition column, so a tally records the column's place in the
        // definition, while m_slots holds entries for saved columns only.
        int index = 0;
        for (const COLUMNINFO &c : definition.m_columns) {
            if (IsSavedValue(c)) {
                int slot = -1;
                if (IsCheckedTextColumn(c)) {
                    slot = int(sample.columns.size());
                    sample.columns.push_back({index, int(c.nCharset), 0, 0});
                }
                m_slots.push_back(slot);
            }
            ++index;
        }
    }
    bool HasCheckedColumns() const { return !m_sample.columns.empty(); }

    // Each row starts again from the first saved column's slot.
    void BeginRow(int) override { m_next = 0; }
    void Value(std::string_view saved, std::string_view, CellKind) override
    {
        const int slot = TakeSlot();
        if (slot < 0)
            return;
        CColumnCharsetTally &tally = m_sample.columns[size_t(slot)];
        ++tally.checked;
        if (!IsWellFormedIn(saved, tally.collation))
            ++tally.failed;
    }
    void Null(std::string_view) override { TakeSlot(); }
    void NoValue(std::string_view) override { TakeSlot(); }
    // A value sent in parts still uses up its slot, so the columns after it keep their tallies.
    void BeginValue(std::string_view, CellKind) override { TakeSlot(); }
    void ValuePart(std::string_view) override {}
    void EndValue() override {}
    bool WantsValueBytes() const override { return false; }
    // Only rows that end are counted, and the hooks compare this count with maxRows; an abandoned
    // row adds nothing.
    void EndRow() override { ++m_sample.rowsRead; }
    void AbandonRow() override {}

private:
    int TakeSlot()
    {
        const size_t at = m_next++;
        // A value past the last saved column gets -1 and is passed over.
        return at < m_slots.size() ? m_slots[at] : -1;
    }

    CColumnCharsetSample &m_sample;
    std::vector<int> m_slots; // per saved column: its tally, or -1
    size_t m_next = 0;
};

class CSampleHooks : public ITableWalkHooks
{
public:
    CSampleHooks(const CColumnCharsetSample &sample, int64_t maxRows) : m_sample(sample), m_maxRows(maxRows) {}
    bool BeforeRow() override
    {
        // With maxRows 100, the check before the 101st row finds 100 rows read, stops the walk and
        // marks the sample cut.
        if (m_sample.rowsRead < m_maxRows)
            return true;
        m_bCut = true;
        return false;
    }
    bool cut() const { return m_bCut; }

private:
    const CColumnCharsetSample &m_sample;
    int64_t m_maxRows;
    bool m_bCut = false;
};

} // namespace

CColumnCharsetSample SampleColumnCharsets(const QString &indexPath, const CTableDefinition &definition, int64_t maxRows)
{
    CColumnCharsetSample sample;
    CCharsetCheckSink sink(definition, sample);
    // With no checkable column, no file is opened and the sample stays empty.
    if (!sink.HasCheckedColumns())
        return sample;
    // The walk moves the shown row index; the save's own walk starts it afresh, and nothing
    // else reads it in between.
    CTableWalk walk(definition, definition, RowUse::Save, &sink);
    walk.SetPollFlag(nullptr);
    walk.SetLimitByRecordCount(false);
    walk.ReadHeader(indexPath);
    // If the data file does not open, the sample comes back empty with cut left false.
    if (walk.OpenDataFile(indexPath)) {
        CSampleHooks hooks(sample, maxRows);
        walk.Start();
        walk.Run(&hooks);
        walk.Close();
        sample.cut = hooks.cut();
    }
    return sample;
}
