// A whole preview retrieval over a (.frm, .MYI, .MYD) triple. Input: the .frm's length and
// the .MYI's length as two 32-bit little-endian numbers, then the three files back to back.
#include "fuzz_support.h"

#include "tablefiles/decode/row_sink.h"
#include "tablefiles/definition/table_definition.h"
#include "tablefiles/preview/record_retrieval.h"
#include "tablefiles/preview/retrieval_pane.h"
#include "tablefiles/run_state.h"

namespace {

// Receives every decoded row and keeps none of it; Value adds the lengths of both views to bytes,
// the only state it holds, so each value's text is still read.
class NullSink : public IRowSink
{
public:
    void BeginRow(int) override {}
    void Value(std::string_view saved, std::string_view shown, CellKind) override { bytes += saved.size() + shown.size(); }
    void Null(std::string_view) override {}
    void NoValue(std::string_view) override {}
    void EndRow() override {}
    void AbandonRow() override {}
    size_t bytes = 0;
};

// Pane whose display calls do nothing; it hands retrieval the loaded definition and its own
// NullSink, so decoded rows end there. m_list is a reference, so the definition must outlive the
// pane, as both are locals of one call.
class NullPane : public IRetrievalPane
{
public:
    explicit NullPane(CTableDefinition &list) : m_list(list) {}
    void ShowInfoText(const QString &) override {}
    void ClearTextPane() override {}
    void RepaintPreviewList() override {}
    void ShowRecordCountLabel(bool) override {}
    void SetRecordCountText(const QString &) override {}
    const CTableDefinition &PreviewDefinition() const override { return m_list; }
    IRowSink *PreviewSink() override { return &m_sink; }

private:
    CTableDefinition &m_list;
    NullSink m_sink;
};

// Reads four bytes with no bounds check; the caller has already made sure eight bytes are present.
uint32_t Le32(const uint8_t *p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzInitialise();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzAnswerMessageBoxes();
    if (size < 8)
        return 0;
    const size_t frmSize = Le32(data), myiSize = Le32(data + 4);
    data += 8;
    size -= 8;
    // frmSize is checked against size first, so size - frmSize cannot wrap; e.g. size 100, frmSize
    // 60, myiSize 50 gives 50 > 40 and the input is dropped, while myiSize 30 leaves the last 10
    // bytes to the .MYD.
    if (frmSize > size || myiSize > size - frmSize)
        return 0;
    const QString dir = FuzzFolder();
    if (!FuzzWriteFile(dir + QStringLiteral("/t.frm"), data, frmSize) ||
        !FuzzWriteFile(dir + QStringLiteral("/t.MYI"), data + frmSize, myiSize) ||
        !FuzzWriteFile(dir + QStringLiteral("/t.MYD"), data + frmSize + myiSize, size - frmSize - myiSize))
        return 0;
    CTableDefinition list;
    // Any non-zero result from loading the .frm ends this input before a retrieval starts.
    if (list.LoadTableDefinition(dir + QStringLiteral("/t.frm")) != 0)
        return 0;
    NullPane pane(list);
    // The flag is raised only for the span of the retrieval call and lowered once it returns.
    g_bRetrieving = 1;
    // Only the .MYI path is passed; the .frm and .MYD lie beside it under the same stem t.
    RetrieveTableRecords(pane, dir + QStringLiteral("/t.MYI"));
    g_bRetrieving = 0;
    return 0;
}
