#pragma once
// The sinks that put a walk's rows through the unique-row filter (unique_row_filter.h).
#include "tablefiles/decode/kept_row_sink.h"
#include "tablefiles/decode/row_sink.h"
#include "tablefiles/walk/unique_row_filter.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The rows of the walk's own thread: a row is held until its end and handed on only when
// the filter admits it. A row given up is not handed on: no part of it is saved or shown.
// A row with a long value handed on in chunks is handed on as it comes, unchecked (holding
// it would hold the long value).
class CUniqueRowSink : public IRowSink
{
public:
    CUniqueRowSink(CUniqueRowFilter &filter, IRowSink *inner);
    // Where the next row starts in the data file.
    void NoteRowStart(int64_t position) { m_llPosition = position; }

    void BeginRow(int rowIndex) override;
    void Value(std::string_view saved, std::string_view shown, CellKind kind) override;
    void Null(std::string_view shown) override;
    void NoValue(std::string_view shown) override;
    void BeginValue(std::string_view shown, CellKind kind) override;
    void ValuePart(std::string_view part) override { m_pInner->ValuePart(part); }
    void EndValue() override { m_pInner->EndValue(); }
    bool WantsValueBytes() const override { return m_pInner->WantsValueBytes(); }
    void EndRow() override;
    void AbandonRow() override;

private:
    enum class HeldCall : unsigned char { Value, Null, NoValue };
    struct CHeldValue
    {
        HeldCall call;
        CellKind kind;
        size_t saved, savedLength, shown, shownLength;
    };
    std::string_view HeldBytes(size_t at, size_t length) const { return std::string_view(m_bytes).substr(at, length); }
    // Hands the row held so far on; the rest of it goes on as it comes.
    void PassHeld();

    CUniqueRowFilter &m_filter;
    IRowSink *m_pInner;
    CRowDigestBuilder m_builder;
    int64_t m_llPosition = -1;
    int m_nRowIndex = 0;
    bool m_bInRow = false;
    bool m_bPassing = false;
    std::vector<CHeldValue> m_held;
    std::string m_bytes;
};

// A range's rows decoded ahead on another thread: every call goes on to the range's own
// sink, and each kept row's digest is kept beside it; when the walk's thread hands a row on
// in file order, the filter decides whether it goes on.
class CUniqueKeptRows : public IKeptRowSink
{
public:
    CUniqueKeptRows(CUniqueRowFilter &filter, std::unique_ptr<IKeptRowSink> inner);

    void BeginRow(int rowIndex) override;
    void Value(std::string_view saved, std::string_view shown, CellKind kind) override;
    void Null(std::string_view shown) override;
    void NoValue(std::string_view shown) override;
    void BeginValue(std::string_view shown, CellKind kind) override;
    void ValuePart(std::string_view part) override { m_pInner->ValuePart(part); }
    void EndValue() override { m_pInner->EndValue(); }
    bool WantsValueBytes() const override { return m_pInner->WantsValueBytes(); }
    void EndRow() override;
    void AbandonRow() override;
    bool KeepsAbandonedRows() const override { return m_pInner->KeepsAbandonedRows(); }
    void ClearKept() override;
    void PassKeptRow(size_t index) override { PassKeptRowFrom(index, -1); }
    void PassKeptRowFrom(size_t index, int64_t position) override;

private:
    CUniqueRowFilter &m_filter;
    std::unique_ptr<IKeptRowSink> m_pInner;
    CRowDigestBuilder m_builder;
    bool m_bInRow = false;
    std::vector<CRowDigest> m_digests;
};
