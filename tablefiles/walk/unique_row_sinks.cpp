/*
 * Sinks that put each row through a CUniqueRowFilter. CUniqueRowSink, for the one-thread walk,
 * holds a row's calls and bytes until EndRow, asks Admit, and then replays the row to the inner
 * sink or drops it. CUniqueKeptRows, for a range sink, passes calls straight on while it builds
 * each kept row's digest. It decides in PassKeptRowFrom, when that kept row is handed on.
 */
#include "tablefiles/walk/unique_row_sinks.h"

#include <utility>

CUniqueRowSink::CUniqueRowSink(CUniqueRowFilter &filter, IRowSink *inner)
    : m_filter(filter), m_pInner(inner), m_builder(filter.Parts())
{
}

void CUniqueRowSink::BeginRow(int rowIndex)
{
    m_nRowIndex = rowIndex;
    m_bInRow = true;
    m_bPassing = false;
    m_held.clear();
    m_bytes.clear();
    m_builder.Begin();
}

void CUniqueRowSink::Value(std::string_view saved, std::string_view shown, CellKind kind)
{
    if (m_bPassing) {
        m_pInner->Value(saved, shown, kind);
        return;
    }
    m_builder.Value(saved);
    // Held values are offsets into m_bytes, not views, because appends can move the buffer. When
    // shown is the same view as saved, its bytes are stored once.
    CHeldValue held{HeldCall::Value, kind, m_bytes.size(), saved.size(), 0, shown.size()};
    m_bytes.append(saved);
    if (shown.data() == saved.data() && shown.size() == saved.size()) {
        held.shown = held.saved;
    } else {
        held.shown = m_bytes.size();
        m_bytes.append(shown);
    }
    m_held.push_back(held);
}

void CUniqueRowSink::Null(std::string_view shown)
{
    if (m_bPassing) {
        m_pInner->Null(shown);
        return;
    }
    m_builder.Null();
    m_held.push_back(CHeldValue{HeldCall::Null, CellKind::Text, 0, 0, m_bytes.size(), shown.size()});
    m_bytes.append(shown);
}

void CUniqueRowSink::NoValue(std::string_view shown)
{
    if (m_bPassing) {
        m_pInner->NoValue(shown);
        return;
    }
    m_builder.NoValue();
    m_held.push_back(CHeldValue{HeldCall::NoValue, CellKind::Text, 0, 0, m_bytes.size(), shown.size()});
    m_bytes.append(shown);
}

void CUniqueRowSink::PassHeld()
{
    m_bPassing = true;
    // From here on, every later call of the row goes straight to the inner sink.
    m_pInner->BeginRow(m_nRowIndex);
    for (const CHeldValue &held : m_held) {
        const std::string_view shown = HeldBytes(held.shown, held.shownLength);
        switch (held.call) {
        case HeldCall::Value:
            m_pInner->Value(HeldBytes(held.saved, held.savedLength), shown, held.kind);
            break;
        case HeldCall::Null:
            m_pInner->Null(shown);
            break;
        case HeldCall::NoValue:
            m_pInner->NoValue(shown);
            break;
        }
    }
    m_held.clear();
}

void CUniqueRowSink::BeginValue(std::string_view shown, CellKind kind)
{
    // A row with a BeginValue call is not held: what is held so far is passed on and the rest
    // follows straight, so the row reaches the inner sink without Admit.
    if (!m_bPassing)
        PassHeld();
    m_pInner->BeginValue(shown, kind);
}

void CUniqueRowSink::EndRow()
{
    if (!m_bInRow)
        return;
    m_bInRow = false;
    if (m_bPassing) {
        m_pInner->EndRow();
        return;
    }
    // A copy is dropped together with its held calls, which the next BeginRow clears.
    if (!m_filter.Admit(m_builder.Finish(), m_llPosition))
        return;
    PassHeld();
    m_pInner->EndRow();
}

void CUniqueRowSink::AbandonRow()
{
    if (!m_bInRow)
        return;
    m_bInRow = false;
    // While the row was held, nothing had reached the inner sink, so there is nothing to abandon
    // there.
    if (m_bPassing)
        m_pInner->AbandonRow();
}

CUniqueKeptRows::CUniqueKeptRows(CUniqueRowFilter &filter, std::unique_ptr<IKeptRowSink> inner)
    : m_filter(filter), m_pInner(std::move(inner)), m_builder(filter.Parts())
{
}

void CUniqueKeptRows::BeginRow(int rowIndex)
{
    m_bInRow = true;
    m_builder.Begin();
    m_pInner->BeginRow(rowIndex);
}

void CUniqueKeptRows::Value(std::string_view saved, std::string_view shown, CellKind kind)
{
    m_builder.Value(saved);
    m_pInner->Value(saved, shown, kind);
}

void CUniqueKeptRows::Null(std::string_view shown)
{
    m_builder.Null();
    m_pInner->Null(shown);
}

void CUniqueKeptRows::NoValue(std::string_view shown)
{
    m_builder.NoValue();
    m_pInner->NoValue(shown);
}

void CUniqueKeptRows::BeginValue(std::string_view shown, CellKind kind)
{
    // The row's digest is marked unchecked, and Admit keeps any row whose digest is not checked.
    m_builder.Unchecked();
    m_pInner->BeginValue(shown, kind);
}

void CUniqueKeptRows::EndRow()
{
    // Every row end is a kept row of the range's sink: a row end without its start (none
    // is known) goes on unchecked.
    m_digests.push_back(m_bInRow ? m_builder.Finish() : CRowDigest());
    m_bInRow = false;
    m_pInner->EndRow();
}

void CUniqueKeptRows::AbandonRow()
{
    // A row given up is kept unchecked where the range's sink keeps it.
    if (m_bInRow && m_pInner->KeepsAbandonedRows())
        m_digests.push_back(CRowDigest());
    m_bInRow = false;
    m_pInner->AbandonRow();
}

void CUniqueKeptRows::ClearKept()
{
    // Both are cleared together so that the digests stay one per kept row, index for index with
    // the inner sink.
    m_digests.clear();
    m_bInRow = false;
    m_pInner->ClearKept();
}

void CUniqueKeptRows::PassKeptRowFrom(size_t index, int64_t position)
{
    // The rows are handed on in order: the memory a later row's look-up reads is loaded
    // while this one is written.
    if (index + 8 < m_digests.size())
        m_filter.Prefetch(m_digests[index + 8]);
    if (index < m_digests.size() && !m_filter.Admit(m_digests[index], position))
        return;
    m_pInner->PassKeptRowFrom(index, position);
}
