#pragma once
// The row frame the three row decoders share: the row index, the choice of definition,
// the null flags, the ENUM/SET walk, and the hand-over of values to the row sink. The
// decoders say where a column starts and what its bytes are; everything about where the
// row goes is the sink's.
#include "tablefiles/decode/row_decode_context.h"
#include "tablefiles/decode/row_sink.h"
#include "tablefiles/definition/table_definition.h"
#include "tablefiles/run_state.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

class CRowFrame
{
public:
    // The definition and the use come from the context; sink is the context's for a row
    // that is output, null for a trial read (the row then goes nowhere).
    CRowFrame(const CRowDecodeContext &context, IRowSink *sink);
    explicit CRowFrame(const CRowDecodeContext &context) : CRowFrame(context, context.sink) {}

    // The entry test: false when this is the preview and g_bRetrieving is clear.
    bool MayStart() const;
    // True while the walk may go on (the preview polls g_bRetrieving; saving always may).
    bool KeepGoing() const { return m_use != RowUse::Preview || g_bRetrieving.load() != 0; }
    // Row index (0 at file position 0, otherwise + 1) and the sink's row start.
    void Begin(int64_t filePosition);

    const CTableDefinition &Definition() const { return *m_pDefinition; }
    bool IsPreview() const { return m_use == RowUse::Preview; }

    // The null flags: count bytes from p (copied; at most 520 bytes, 4,160 flags, are kept).
    void SetNullFlags(const unsigned char *p, int count);
    // Flag of bit j ('1' in the null-flag text): true means NULL. Bits beyond the flag
    // bytes are clear.
    bool NullFlag(int bit) const
    {
        if (bit < 0 || bit / 8 >= m_nNullFlagBytes)
            return false;
        return (m_nullFlags[bit / 8] >> (bit % 8)) & 1;
    }

    // The flag bytes as SetNullFlags kept them (BIT columns keep leftover bits there).
    const unsigned char *FlagData() const { return m_nullFlags; }
    int FlagCount() const { return m_nNullFlagBytes; }

    // Column outputs (one column each; the sink adds the separators).
    void Value(std::string_view saved, std::string_view shown, CellKind kind)
    {
        if (m_pSink)
            m_pSink->Value(saved, shown, kind);
    }
    void Value(std::string_view text, CellKind kind) { Value(text, text, kind); }
    // A long value handed on in chunks (IRowSink::BeginValue); WantsValueBytes is false
    // when nobody reads the bytes (no sink, or one that shows the size text only).
    bool WantsValueBytes() const { return m_pSink != nullptr && m_pSink->WantsValueBytes(); }
    // False for a trial read: its values go nowhere.
    bool HasSink() const { return m_pSink != nullptr; }
    void BeginValue(std::string_view shown, CellKind kind)
    {
        if (m_pSink)
            m_pSink->BeginValue(shown, kind);
    }
    void ValuePart(std::string_view part)
    {
        if (m_pSink)
            m_pSink->ValuePart(part);
    }
    void EndValue()
    {
        if (m_pSink)
            m_pSink->EndValue();
    }
    void Null(std::string_view shown = "NULL");
    void NoValue(std::string_view shown = {});

    // The ENUM/SET walk. The first ENUM or SET column of the row takes the head of
    // definition's m_pEnumLists; every later one first moves to the next node while there is one.
    enum class EnumSetResult {
        Done,     // the column was output (a value, or no value without a node)
        EndWalk,  // preview only: an ENUM index above the definition's m_nEnumValueCount: no
                  // value; the row end follows (a save writes the empty value and goes on)
    };
    // ENUM: index is the stored index read little-endian; SET: bits are the stored member
    // bits, and zeroKind says how a value of 0 goes into SQL (fixed rows: Literal; the
    // other decoders: Text). These move to the column's node first.
    EnumSetResult EnumColumn(uint64_t index) { return EnumValue(NextEnumNode(), index); }
    EnumSetResult SetColumn(uint64_t bits, CellKind zeroKind);
    // A NULL (or unreadable) ENUM or SET column still takes its step of the walk, so the
    // columns after it keep their own lists.
    void SkipEnumColumn() { NextEnumNode(); }
    // The same for a node the decoder has already moved to (NextEnumNode), for decoders
    // that look at the node before deciding.
    EnumSetResult EnumValue(const CEnumValueList *node, uint64_t index)
    {
        // The usual value, a member of the column's own list, without a call: it is asked
        // for every ENUM cell.
        if (node && index != 0 && index <= static_cast<uint64_t>(std::max(m_pDefinition->m_nEnumValueCount, 0)) &&
            index <= node->m_arrValueBytes.size() &&
            node->m_arrValueBytes.size() == static_cast<size_t>(node->m_arrValues.size())) {
            Value(node->m_arrValueBytes[static_cast<size_t>(index - 1)], CellKind::Text);
            return EnumSetResult::Done;
        }
        return OtherEnumValue(node, index);
    }
    void SetValue(const CEnumValueList *node, uint64_t bits, CellKind zeroKind);
    // Moves to the next ENUM/SET column's node of the chain and returns it (null when
    // there is none).
    const CEnumValueList *NextEnumNode()
    {
        if (m_nEnumColumns == 0)
            m_pEnumNode = m_pDefinition->m_pEnumLists;
        else if (m_pEnumNode)
            m_pEnumNode = m_pEnumNode->m_pNext;
        ++m_nEnumColumns;
        return m_pEnumNode;
    }
    const CEnumValueList *CurrentEnumNode() const { return m_pEnumNode; }

    // The row end (data line written, statement run, preview row ended) and giving up.
    void End();
    void Abandon();

    // Scratch space for one value's text, emptied; valid until the next call of Scratch.
    // It lives as long as the thread, so its capacity is reused from row to row.
    std::string &Scratch();

private:
    EnumSetResult OtherEnumValue(const CEnumValueList *node, uint64_t index);

    IRowSink *m_pSink;
    RowUse m_use;
    const CTableDefinition *m_pDefinition;
    // Only the first m_nNullFlagBytes are ever read, so the array is not cleared per row.
    unsigned char m_nullFlags[520];
    int m_nNullFlagBytes = 0;
    const CEnumValueList *m_pEnumNode = nullptr;
    int m_nEnumColumns = 0;
    bool m_bEnded = false;
    std::string m_members;
};
