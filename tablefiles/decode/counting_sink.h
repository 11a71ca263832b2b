#pragma once
// A sink in front of another that counts the rows it ends and gives up, the way the table
// walk counts them; it passes every call on (to nothing when there is no inner sink).
#include "tablefiles/decode/row_sink.h"

#include <cstdint>

// Passes every call on to the caller's sink and counts the rows that reach their end and
// those given up.
class CCountingSink : public IRowSink
{
public:
    explicit CCountingSink(IRowSink *inner) : m_pInner(inner) {}
    void BeginRow(int rowIndex) override
    {
        m_bOpen = true;
        if (m_pInner)
            m_pInner->BeginRow(rowIndex);
    }
    void Value(std::string_view saved, std::string_view shown, CellKind kind) override
    {
        if (m_pInner)
            m_pInner->Value(saved, shown, kind);
    }
    void Null(std::string_view shown) override
    {
        if (m_pInner)
            m_pInner->Null(shown);
    }
    void NoValue(std::string_view shown) override
    {
        if (m_pInner)
            m_pInner->NoValue(shown);
    }
    // A long value's chunks go straight on, so the caller's sink decides whether it reads
    // them and how it holds them.
    void BeginValue(std::string_view shown, CellKind kind) override
    {
        if (m_pInner)
            m_pInner->BeginValue(shown, kind);
    }
    void ValuePart(std::string_view part) override
    {
        if (m_pInner)
            m_pInner->ValuePart(part);
    }
    void EndValue() override
    {
        if (m_pInner)
            m_pInner->EndValue();
    }
    bool WantsValueBytes() const override { return m_pInner != nullptr && m_pInner->WantsValueBytes(); }
    void EndRow() override
    {
        m_bOpen = false;
        ++ended;
        if (m_pInner)
            m_pInner->EndRow();
    }
    void AbandonRow() override
    {
        if (!m_bOpen)
            return;
        m_bOpen = false;
        ++abandoned;
        if (m_pInner)
            m_pInner->AbandonRow();
    }
    bool open() const { return m_bOpen; }

    int64_t ended = 0;
    int64_t abandoned = 0;

private:
    IRowSink *m_pInner;
    bool m_bOpen = false;
};

