#pragma once
// Where a decoded row goes. The row decoders only take a row apart; each value they find is
// handed to a row sink, and the sink alone decides how it is written: a cell of the preview
// list, a field of a LOAD DATA line, or a value of an INSERT statement. Values stay bytes
// (ISO-8859-1, one byte per character) all the way; no QString is made per cell.
//
// The sink also owns the separators: every call of Value, Null or NoValue is one column
// that went through the decoder's separator step.
#include <string>
#include <string_view>

// How a value is put into SQL text (and what it is, for sinks that care).
enum class CellKind : unsigned char {
    Text,    // a rendered or stored text: quoted and escaped in SQL
    Rendered, // the program's own text of a number, date or time: ASCII with nothing to
              // escape; quoted in SQL as well (the server converts)
    Binary,  // the stored bytes of a BLOB or TEXT value: quoted, every byte kept
    AsciiText, // a stored string of a character set in which ASCII bytes are ASCII
               // characters: quoted and escaped, every byte kept
    Literal, // written into SQL as it stands, unquoted: only for texts the program makes
             // itself (0, 0000-00-00), never for bytes of a file
    Utf8Text, // a utf8mb4 text the program made itself (a JSON document's text): quoted and
              // escaped, never marked binary, since a JSON column refuses a binary string
};

class IRowSink
{
public:
    virtual ~IRowSink() = default;

    // A row starts; rowIndex is g_nRecordIndex for the row.
    virtual void BeginRow(int rowIndex) = 0;
    // A value. 'saved' is what the data line and the statement carry (the whole value);
    // 'shown' is the preview cell's text (often the same bytes; a BLOB may show its size).
    virtual void Value(std::string_view saved, std::string_view shown, CellKind kind) = 0;
    void Value(std::string_view text, CellKind kind) { Value(text, text, kind); }
    // A NULL value. The preview shows 'shown' ("NULL" or "null", by the decoder's rule);
    // the data line writes \N and the statement NULL.
    virtual void Null(std::string_view shown) = 0;
    // A column that went through the separator step but got no value: an empty field in
    // the data line, nothing between the commas of the statement, and the preview cell
    // shows 'shown' (usually empty; "NULL" for an unknown type in fixed rows).
    virtual void NoValue(std::string_view shown = {}) = 0;
    // A value too long to be held whole (a long BLOB or TEXT read from the data file in
    // chunks): BeginValue, then ValuePart for each chunk in order, then EndValue; together
    // one call of Value. By default the parts are gathered and handed to Value whole; a
    // sink that can write a value piece by piece does so, and one that only shows 'shown'
    // says so with WantsValueBytes, so the bytes are not even read for it.
    virtual void BeginValue(std::string_view shown, CellKind kind)
    {
        m_longShown.assign(shown);
        m_longKind = kind;
        m_longValue.clear();
    }
    virtual void ValuePart(std::string_view part) { m_longValue.append(part); }
    virtual void EndValue()
    {
        Value(m_longValue, m_longShown, m_longKind);
        std::string().swap(m_longValue);
    }
    virtual bool WantsValueBytes() const { return true; }
    // The row end: the data line is written, the statement is run, the preview row ends.
    virtual void EndRow() = 0;
    // The row is given up: nothing is written or sent for it; the preview keeps the cells
    // filled so far.
    virtual void AbandonRow() = 0;

private:
    std::string m_longShown;
    std::string m_longValue;
    CellKind m_longKind = CellKind::Binary;
};
