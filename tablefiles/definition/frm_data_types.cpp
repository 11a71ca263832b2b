#include "tablefiles/definition/frm_data_types.h"

#include "platform/byte_order.h"
#include "tablefiles/definition/frm_extra_section.h"
#include "tablefiles/definition/frm_field_record.h"
#include "tablefiles/definition/frm_sections.h"
#include "tablefiles/definition/table_definition.h"

#include <QByteArray>
#include <QFile>
#include <cstring>
#include <optional>
#include <vector>

namespace {

using byte_order::Le32;

using frm::kHeaderSize;

struct KnownType
{
    const char *name;
    FixedBinaryKind kind;
    int textLength; // the field record's length: the longest text of a value
    int width;
};

const KnownType kKnownTypes[] = {
    {"inet6", FixedBinaryInet6, 39, 16},
    {"uuid", FixedBinaryUuid, 36, 16},
    {"inet4", FixedBinaryInet4, 15, 4},
};

const KnownType *FindKnownType(const unsigned char *name, int64_t length)
{
    for (const KnownType &t : kKnownTypes) {
        if (int64_t(std::strlen(t.name)) == length &&
            qstrnicmp(reinterpret_cast<const char *>(name), t.name, size_t(length)) == 0)
            return &t;
    }
    return nullptr;
}

// The table's entry for a kind (a UUID kind of either byte order is the one type).
const KnownType *KnownTypeOfKind(int kind)
{
    const int type = kind == FixedBinaryUuidAlwaysSwapped ? FixedBinaryUuid : kind;
    for (const KnownType &t : kKnownTypes) {
        if (t.kind == type)
            return &t;
    }
    return nullptr;
}

// A length-encoded number at b[*p] (one byte below 251; 252, 253, 254 announce 2, 3 and 8
// little-endian bytes). Nothing when it runs past end or is not a length.
std::optional<uint64_t> ReadEncodedLength(const unsigned char *b, int64_t end, int64_t *p)
{
    if (*p >= end)
        return std::nullopt;
    const unsigned first = b[*p];
    int bytes = 0;
    if (first < 251) {
        ++*p;
        return first;
    }
    if (first == 252)
        bytes = 2;
    else if (first == 253)
        bytes = 3;
    else if (first == 254)
        bytes = 8;
    else
        return std::nullopt;
    if (*p + 1 + bytes > end)
        return std::nullopt;
    const uint64_t value = byte_order::LoadLe(b + *p + 1, bytes);
    *p += 1 + bytes;
    return value;
}

// MariaDB 10.7 to 10.9.7, 10.10.5, 10.11.4, 11.0.2 and 11.1.1 stored every UUID with its
// segments reversed; later versions reverse only those of versions 1 to 5. The server
// decides by the version that made the table, and so does this reader.
bool UuidsAlwaysSwapped(uint32_t version)
{
    const bool onlySome = version == 0 || (version >= 100908 && version < 100999) ||
                          (version >= 101006 && version < 101099) || (version >= 101105 && version < 101199) ||
                          (version >= 110003 && version < 110099) || (version >= 110102 && version < 110199) ||
                          version >= 110201;
    return !onlySome;
}

} // namespace

const char *FixedBinaryTypeName(int kind)
{
    const KnownType *type = KnownTypeOfKind(kind);
    return type ? type->name : "";
}

int FixedBinaryWidth(int kind)
{
    const KnownType *type = KnownTypeOfKind(kind);
    return type ? type->width : 0;
}

void ReadFieldDataTypes(const unsigned char *b, int64_t n, CTableDefinition &definition)
{
    int64_t p = 0;
    int64_t end = 0;
    if (n < kHeaderSize || b[0] != 0xFE || b[1] != 0x01 || !FindFrmExtraEntry(b, n, kFrmExtraDataTypeInfo, &p, &end))
        return;
    // Every entry is read before any column changes: a section that does not read to its
    // end is taken as damaged and changes nothing.
    struct Marked
    {
        uint64_t field;
        const KnownType *type;
    };
    std::vector<Marked> marked;
    while (p < end) {
        const std::optional<uint64_t> field = ReadEncodedLength(b, end, &p);
        const std::optional<uint64_t> nameLength = field ? ReadEncodedLength(b, end, &p) : std::nullopt;
        if (!nameLength || *nameLength > uint64_t(end - p))
            return;
        // The server refuses a file that names a field it does not have.
        if (*field >= definition.m_columns.size())
            return;
        if (const KnownType *type = FindKnownType(b + p, int64_t(*nameLength)))
            marked.push_back({*field, type});
        p += int64_t(*nameLength);
    }
    std::vector<COLUMNINFO *> columns;
    for (COLUMNINFO &c : definition.m_columns)
        columns.push_back(&c);
    const bool swapped = UuidsAlwaysSwapped(Le32(b, n, 51));
    for (const Marked &m : marked) {
        COLUMNINFO &c = *columns[size_t(m.field)];
        // Only a record that reads as the type's text column is taken for it: a damaged name
        // list must not turn a real CHAR column into a shorter binary one.
        if (c.nType != MYSQL_TYPE_STRING || c.nLength != m.type->textLength || c.nFixedBinary != FixedBinaryNone)
            continue;
        c.nFixedBinary = m.type->kind == FixedBinaryUuid && swapped ? FixedBinaryUuidAlwaysSwapped : m.type->kind;
        c.nLength = m.type->width;
        c.nCharset = frm::kBinaryCharset;
    }
}

void ReadFieldDataTypes(const QString &frmPath, CTableDefinition &definition)
{
    QFile file(frmPath);
    if (!file.open(QIODevice::ReadOnly))
        return;
    // The header and the extra section it announces (at most 65,535 bytes).
    const QByteArray head = file.read(kHeaderSize + 65535);
    ReadFieldDataTypes(reinterpret_cast<const unsigned char *>(head.constData()), head.size(), definition);
}
