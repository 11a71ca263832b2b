#include "tablefiles/decode/row_frame.h"

#include "tablefiles/run_state.h"

#include <cstring>

CRowFrame::CRowFrame(const CRowDecodeContext &context, IRowSink *sink)
    : m_pSink(sink), m_use(context.use), m_pDefinition(&context.Definition())
{
}

bool CRowFrame::MayStart() const
{
    return m_use != RowUse::Preview || g_bRetrieving.load() != 0;
}

void CRowFrame::Begin(int64_t filePosition)
{
    // Only the decoding thread writes the index; other threads only show it. A plain
    // (release) store is enough for them and avoids a locked write per row.
    std::atomic<int> &counter = ThreadRecordIndex();
    const int index = filePosition == 0 ? 0 : counter.load(std::memory_order_relaxed) + 1;
    counter.store(index, std::memory_order_release);
    if (m_pSink)
        m_pSink->BeginRow(index);
}

void CRowFrame::SetNullFlags(const unsigned char *p, int count)
{
    if (count < 0)
        count = 0;
    if (count > static_cast<int>(sizeof m_nullFlags))
        count = static_cast<int>(sizeof m_nullFlags);
    if (count > 0)
        std::memcpy(m_nullFlags, p, static_cast<size_t>(count));
    m_nNullFlagBytes = count;
}

void CRowFrame::Null(std::string_view shown)
{
    if (m_pSink)
        m_pSink->Null(shown);
}

void CRowFrame::NoValue(std::string_view shown)
{
    if (m_pSink)
        m_pSink->NoValue(shown);
}

CRowFrame::EnumSetResult CRowFrame::SetColumn(uint64_t bits, CellKind zeroKind)
{
    SetValue(NextEnumNode(), bits, zeroKind);
    return EnumSetResult::Done;
}

CRowFrame::EnumSetResult CRowFrame::OtherEnumValue(const CEnumValueList *node, uint64_t index)
{
    if (index == 0) {
        Value("0", CellKind::Text);
        return EnumSetResult::Done;
    }
    const int valueCount = m_pDefinition->m_nEnumValueCount;
    if (index > static_cast<uint64_t>(valueCount < 0 ? 0 : valueCount)) {
        // A save keeps the row: the server reads such an index as the empty value, and a
        // row ended here would lose its later columns (or be refused outright).
        if (!IsPreview()) {
            Value("", CellKind::Text);
            return EnumSetResult::Done;
        }
        NoValue();
        return EnumSetResult::EndWalk;
    }
    if (!node) {
        NoValue();
        return EnumSetResult::Done;
    }
    // An index beyond the column's own list names no value: the empty text, which is
    // what the server itself keeps for an ENUM value it cannot place.
    if (index > static_cast<uint64_t>(node->m_arrValues.size())) {
        Value("", CellKind::Text);
        return EnumSetResult::Done;
    }
    if (node->m_arrValueBytes.size() == static_cast<size_t>(node->m_arrValues.size())) {
        Value(node->m_arrValueBytes[static_cast<size_t>(index - 1)], CellKind::Text);
        return EnumSetResult::Done;
    }
    const QByteArray bytes = node->m_arrValues[static_cast<qsizetype>(index - 1)].toLatin1();
    Value(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())), CellKind::Text);
    return EnumSetResult::Done;
}

void CRowFrame::SetValue(const CEnumValueList *node, uint64_t bits, CellKind zeroKind)
{
    if (bits == 0) {
        Value("0", zeroKind);
        return;
    }
    if (!node) {
        NoValue();
        return;
    }
    // Every member bit of the stored width counts (a SET holds up to 64 members); a bit
    // beyond the column's list names no member and is left out.
    m_members.clear();
    const qsizetype count = node->m_arrValues.size();
    const bool haveBytes = node->m_arrValueBytes.size() == static_cast<size_t>(count);
    for (int bit = 0; bit < 64 && bit < count; ++bit) {
        if (!((bits >> bit) & 1))
            continue;
        if (!m_members.empty())
            m_members += node->m_memberSeparator;
        if (haveBytes) {
            m_members += node->m_arrValueBytes[static_cast<size_t>(bit)];
            continue;
        }
        const QByteArray bytes = node->m_arrValues[bit].toLatin1();
        m_members.append(bytes.constData(), static_cast<size_t>(bytes.size()));
    }
    Value(m_members, CellKind::Text);
}

std::string &CRowFrame::Scratch()
{
    thread_local std::string scratch;
    scratch.clear();
    return scratch;
}

void CRowFrame::End()
{
    if (m_bEnded)
        return;
    m_bEnded = true;
    if (m_pSink)
        m_pSink->EndRow();
}

void CRowFrame::Abandon()
{
    if (m_bEnded)
        return;
    m_bEnded = true;
    if (m_pSink)
        m_pSink->AbandonRow();
}
