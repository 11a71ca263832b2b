#include "tablefiles/decode/derived_layout.h"

#include "tablefiles/decode/row_layout.h"
#include "tablefiles/decode/stored_value_output.h"
#include "tablefiles/values/value_texts.h"

#include <algorithm>

int BlobLengthBytes(int type)
{
    switch (type) {
    case MYSQL_TYPE_TINY_BLOB: return 1;
    case MYSQL_TYPE_BLOB: return 2;
    case MYSQL_TYPE_MEDIUM_BLOB: return 3;
    case MYSQL_TYPE_LONG_BLOB:
    case MYSQL_TYPE_GEOMETRY:
    case MYSQL_TYPE_JSON: return 4;
    default: return 0;
    }
}

std::vector<int> EnumSetSizes(const CTableDefinition &definition)
{
    std::vector<int> sizes;
    const CEnumValueList *node = definition.m_pEnumLists;
    bool first = true;
    for (const COLUMNINFO &c : definition.m_columns) {
        if (c.nType != MYSQL_TYPE_ENUM && c.nType != MYSQL_TYPE_SET)
            continue;
        if (!first && node)
            node = node->m_pNext;
        first = false;
        int size = 1;
        if (node) {
            const int count = static_cast<int>(node->m_arrValues.size());
            if (c.nType == MYSQL_TYPE_ENUM)
                size = count > 255 ? 2 : 1;
            else {
                size = std::max(1, (count + 7) / 8);
                if (size > 4)
                    size = 8;
            }
        }
        sizes.push_back(size);
    }
    return sizes;
}

int DefinitionFieldSize(const COLUMNINFO &column, int enumSetBytes)
{
    switch (column.nType) {
    case MYSQL_TYPE_TINY: return 1;
    case MYSQL_TYPE_SHORT: return 2;
    case MYSQL_TYPE_LONG: return 4;
    case MYSQL_TYPE_INT24: return 3;
    case MYSQL_TYPE_YEAR: return 1;
    case MYSQL_TYPE_TIME:
    case MYSQL_TYPE_DATETIME:
    case MYSQL_TYPE_TIMESTAMP:
    case MYSQL_TYPE_TIME2:
    case MYSQL_TYPE_DATETIME2:
    case MYSQL_TYPE_TIMESTAMP2: return TemporalStoredSize(column.nType, TemporalFractionDigits(column));
    case MYSQL_TYPE_BIT: return BitFieldBytes(column);
    case MYSQL_TYPE_LONGLONG: return 8;
    case MYSQL_TYPE_FLOAT: return 4;
    case MYSQL_TYPE_DOUBLE: return 8;
    case MYSQL_TYPE_NEWDATE: return 3;
    case MYSQL_TYPE_NEWDECIMAL: return std::max(0, DecimalBinarySize(column.nLength));
    case MYSQL_TYPE_STRING: return std::max(0, column.nLength);
    case MYSQL_TYPE_DECIMAL: return std::max(0, OldDecimalWidth(column));
    case MYSQL_TYPE_ENUM:
    case MYSQL_TYPE_SET: return enumSetBytes;
    default:
        // A type this program does not know: its .frm length is the best guess of its width.
        return IsKnownType(column.nType) ? 0 : std::max(0, column.nLength);
    }
}

std::vector<MYICOLUMNINFO> DeriveDynamicLayout(const CTableDefinition &definition, int &packBytes)
{
    std::vector<MYICOLUMNINFO> entries;
    const int flagBytes = FlagBytes(definition, 0);
    if (flagBytes > 0) {
        MYICOLUMNINFO e;
        e.type = MYI_FIELD_NORMAL;
        e.length = static_cast<uint16_t>(std::min(65535, flagBytes));
        entries.push_back(e);
    }
    const std::vector<int> enumSet = EnumSetSizes(definition);
    size_t enumSetIndex = 0;
    int flagged = 0;
    for (const COLUMNINFO &c : definition.m_columns) {
        MYICOLUMNINFO e;
        int width = 0;
        const int t = c.nType;
        if (t == MYSQL_TYPE_BIT && BitFieldBytes(c) == 0)
            continue; // kept in the flag bytes alone
        if (BlobLengthBytes(t)) {
            e.type = MYI_FIELD_BLOB;
            width = BlobLengthBytes(t) + 8;
        } else if (t == MYSQL_TYPE_VARCHAR) {
            e.type = MYI_FIELD_VARCHAR;
            width = c.nLength + (c.nLength > 255 ? 2 : 1);
        } else if (t == MYSQL_TYPE_ENUM || t == MYSQL_TYPE_SET) {
            // An empty SET is left out like a zero number; an ENUM is always stored.
            e.type = t == MYSQL_TYPE_SET ? MYI_FIELD_SKIP_ZERO : MYI_FIELD_NORMAL;
            width = enumSetIndex < enumSet.size() ? enumSet[enumSetIndex] : 1;
            ++enumSetIndex;
        } else if (t == MYSQL_TYPE_TIMESTAMP) {
            e.type = MYI_FIELD_NORMAL;
            width = DefinitionFieldSize(c, 1);
        } else if (t == MYSQL_TYPE_TIMESTAMP2) {
            // Never packed as a zero; its leading zero bytes are left out like a number's
            // leading spaces.
            width = DefinitionFieldSize(c, 1);
            e.type = width <= 3 ? MYI_FIELD_NORMAL : MYI_FIELD_SKIP_PRESPACE;
        } else if (c.nFixedBinary != FixedBinaryNone) {
            // Stored as a number is: whole, or left out (pack flag set) when all its bytes are 0.
            e.type = MYI_FIELD_SKIP_ZERO;
            width = std::max(0, c.nLength);
        } else if (!IsKnownType(t)) {
            e.type = MYI_FIELD_NORMAL;
            width = std::max(0, c.nLength);
        } else if (t == MYSQL_TYPE_STRING || t == MYSQL_TYPE_VAR_STRING || t == MYSQL_TYPE_NEWDECIMAL ||
                   t == MYSQL_TYPE_DECIMAL) {
            width = t == MYSQL_TYPE_NEWDECIMAL ? DecimalBinarySize(c.nLength)
                    : t == MYSQL_TYPE_DECIMAL  ? OldDecimalWidth(c)
                                               : c.nLength;
            // Short fields are stored whole; longer text drops its trailing spaces, a longer
            // number its leading ones.
            e.type = width <= 3 ? MYI_FIELD_NORMAL
                                : (t == MYSQL_TYPE_NEWDECIMAL || t == MYSQL_TYPE_DECIMAL ? MYI_FIELD_SKIP_PRESPACE
                                                                                         : MYI_FIELD_SKIP_ENDSPACE);
        } else {
            width = DefinitionFieldSize(c, 1);
            e.type = width > 0 ? MYI_FIELD_SKIP_ZERO : MYI_FIELD_NORMAL;
            if (width == 0)
                width = std::max(0, c.nLength);
        }
        e.length = static_cast<uint16_t>(std::clamp(width, 0, 65535));
        if (e.type != MYI_FIELD_NORMAL && e.type != MYI_FIELD_VARCHAR && e.type != MYI_FIELD_CHECK)
            ++flagged;
        entries.push_back(e);
    }
    // MyISAM will not start a pack-flag byte for one flag: when the count is one past a
    // multiple of 8, the last one-byte field that would be left out when zero is stored whole
    // instead (mi_create).
    if ((flagged & 7) == 1) {
        for (auto e = entries.rbegin(); e != entries.rend(); ++e) {
            if (e->type == MYI_FIELD_SKIP_ZERO && e->length == 1) {
                e->type = MYI_FIELD_NORMAL;
                --flagged;
                break;
            }
        }
    }
    packBytes = (flagged + 7) / 8;
    return entries;
}
