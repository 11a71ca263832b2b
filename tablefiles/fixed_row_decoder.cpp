#include "tablefiles/fixed_row_decoder.h"

#include "tablefiles/char_padding.h"
#include "tablefiles/row_frame.h"
#include "tablefiles/run_state.h"
#include "tablefiles/value_texts.h"

#include <algorithm>

int DecodeFixedRow(const std::vector<MYICOLUMNINFO> &entries, const MYIBASEINFO &base, unsigned char *&window,
                   int64_t windowValid, const CTableDefinition &previewList, const CTableDefinition &savingDefinition,
                   int &rowLength, const int64_t &filePosition, const int64_t &windowOffset, CRawFile *dataFile,
                   int saveFlag, IRowSink *sink)
{
    (void)dataFile;
    CRowFrame frame(sink, saveFlag, previewList, savingDefinition);
    if (!frame.MayStart())
        return 1;
    frame.Begin(filePosition);

    const CTableDefinition &definition = frame.Definition();
    // The bytes of the row that the window holds; nothing at or past windowValid is read.
    const int64_t available = (window && windowOffset >= 0 && windowOffset < windowValid) ? windowValid - windowOffset : 0;
    const unsigned char *row = available > 0 ? window + windowOffset : nullptr;

    // The flag bytes the definition implies, but never more than the layout's first entry
    // (the row's real flag bytes) holds: a definition that does not fit the file must not
    // read column bytes as flags.
    const int nullable = definition.m_nNullableCount < 0 ? 0 : definition.m_nNullableCount;
    int64_t nullBytes = std::min<int64_t>((nullable + 1 + 7) / 8, available);
    if (!entries.empty() && base.fields > 0)
        nullBytes = std::min<int64_t>(nullBytes, entries[0].length);
    frame.SetNullFlags(row, static_cast<int>(nullBytes));

    const size_t fields = std::min<size_t>(base.fields, entries.size());
    auto column = definition.m_columns.begin();
    COLUMNINFO info;
    int k = 1;         // nullable columns own flag bits 1, 2, 3 ... (bit 0 is the deleted mark)
    int64_t at = 0;    // the current field's offset in the row

    for (size_t e = 0; e < fields; ++e) {
        if (!frame.KeepGoing())
            break;
        const int64_t width = entries[e].length;
        rowLength += static_cast<int>(width);
        if (e == 0) {
            at += width;
            continue;
        }
        if (width == 0) {
            // A column of width 0 cannot be a real layout: the row is not decoded.
            frame.Abandon();
            return 1;
        }
        if (column != definition.m_columns.end())
            info = *column++;

        bool isNull = false;
        if (info.nKeyFlag == 0) {
            ++k;
            isNull = frame.NullFlag(k - 1);
        }
        if (isNull) {
            if (info.nType == MYSQL_TYPE_ENUM || info.nType == MYSQL_TYPE_SET)
                frame.SkipEnumColumn();
            frame.Null("NULL");
            at += width;
            continue;
        }
        if (info.nType == 0) {
            frame.NoValue("NULL");
            at += info.nLength;
            continue;
        }

        const unsigned char *field = (at >= 0 && at < available) ? row + at : nullptr;
        const int64_t inField = field ? std::min<int64_t>(width, available - at) : 0;

        switch (info.nType) {
        case MYSQL_TYPE_STRING: {
            if (!field) {
                frame.NoValue();
                break;
            }
            // The field is saved whole, except the space padding of a character column:
            // the server drops that on reading and adds it again on storing, so leaving it
            // out changes no value (a BINARY column's trailing bytes are data and stay).
            // The preview shows the text up to the first zero byte, or "null" when that is
            // empty.
            std::string_view saved(reinterpret_cast<const char *>(field), static_cast<size_t>(inField));
            if (CharPaddingIsSpaceBytes(info.nCharset))
                saved = WithoutTrailingSpaces(saved);
            std::string_view shown = PreviewStringBytes(field, inField, info.nLength);
            if (shown.empty())
                shown = "null";
            frame.Value(saved, shown, CellKind::Text);
            break;
        }
        case MYSQL_TYPE_ENUM: {
            // Most ENUMs have fewer than 256 values: one byte, read in place.
            const uint64_t index = !field        ? 0
                                   : inField == 1 ? field[0]
                                                  : ReadLittleEndian64(static_cast<int>(std::min<int64_t>(inField, 4)), field);
            if (frame.EnumColumn(index) == CRowFrame::EnumSetResult::EndWalk) {
                frame.End();
                return 0;
            }
            break;
        }
        case MYSQL_TYPE_SET: {
            const uint64_t bits = field ? ReadLittleEndian64(static_cast<int>(std::min<int64_t>(inField, 8)), field) : 0;
            frame.SetColumn(bits, CellKind::Literal);
            break;
        }
        default: {
            std::string &text = frame.Scratch();
            if (field && AppendScalarText(text, info, field, inField)) {
                const bool number = info.nType == MYSQL_TYPE_TINY || info.nType == MYSQL_TYPE_SHORT ||
                                    info.nType == MYSQL_TYPE_INT24 || info.nType == MYSQL_TYPE_LONG ||
                                    info.nType == MYSQL_TYPE_LONGLONG || info.nType == MYSQL_TYPE_FLOAT ||
                                    info.nType == MYSQL_TYPE_DOUBLE || info.nType == MYSQL_TYPE_NEWDECIMAL ||
                                    info.nType == MYSQL_TYPE_YEAR;
                frame.Value(text, number ? CellKind::Number : CellKind::Text);
            } else {
                frame.NoValue();
            }
            break;
        }
        }
        at += width;
    }
    frame.End();
    return 0;
}
