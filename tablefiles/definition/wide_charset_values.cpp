/*
 * Walks the columns and the ENUM/SET chain side by side, moving to the next node only after an
 * ENUM or SET column. For a column whose character set is wide, each value read as hex text is
 * turned back into its bytes. The bytes are kept both raw and as a latin1 string, and a SET's
 * separator becomes that character set's comma.
 */
#include "tablefiles/definition/wide_charset_values.h"

#include "tablefiles/definition/table_definition.h"
#include "tablefiles/definition/wide_charset.h"

namespace {

// A comma in the column's character set when it is one of two or more bytes a character;
// empty for any other.
std::string WideComma(int collationNumber)
{
    const CWideCharset wide = WideCharsetOf(collationNumber);
    return wide.width > 0 ? wide.Character(',') : std::string();
}

bool IsHexText(const std::string &text)
{
    // Hex text has two digits per byte, so an odd length cannot be hex.
    if (text.size() % 2 != 0)
        return false;
    for (char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f')))
            return false;
    }
    return true;
}

} // namespace

void DecodeWideCharsetValueLists(CTableDefinition &definition)
{
    CEnumValueList *node = definition.m_pEnumLists;
    for (const COLUMNINFO &column : definition.m_columns) {
        // The chain has fewer lists than ENUM/SET columns, so the remaining columns are left
        // alone.
        if (!node)
            return;
        if (column.nType != MYSQL_TYPE_ENUM && column.nType != MYSQL_TYPE_SET)
            continue;
        const std::string comma = WideComma(column.nCharset);
        if (!comma.empty()) {
            std::vector<std::string> bytes;
            QStringList values;
            for (const QString &value : node->m_arrValues) {
                const std::string text = value.toStdString();
                // "0061" becomes the bytes 00 61. A value that is not hex keeps its own latin1
                // bytes.
                const QByteArray decoded = IsHexText(text) ? QByteArray::fromHex(QByteArray::fromStdString(text))
                                                           : value.toLatin1();
                bytes.emplace_back(decoded.constData(), size_t(decoded.size()));
                // Latin1 maps each byte to one character, so the value and byte lists stay the
                // same length, which the decoders require before they use m_arrValueBytes.
                values << QString::fromLatin1(decoded);
            }
            node->m_arrValues = values;
            node->m_arrValueBytes = bytes;
            node->m_memberSeparator = comma;
        }
        node = node->m_pNext;
    }
}
