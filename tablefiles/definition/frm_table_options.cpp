/*
 * Reads the table options a .frm header keeps into a CTableDefinition and marks which of its keys
 * the extra section flags as ignored. The path overload reads only the header and the extra
 * section's largest possible size, then hands those bytes to the image overload. The keys must
 * already be in the definition.
 */
#include "tablefiles/definition/frm_table_options.h"

#include "platform/byte_order.h"
#include "tablefiles/definition/frm_extra_section.h"
#include "tablefiles/definition/frm_sections.h"
#include "tablefiles/definition/table_definition.h"

#include <QFile>
#include <iterator>

const char *RowFormatName(int rowFormat)
{
    // Byte 40's value indexes the table directly: 2 gives DYNAMIC, while 0 and anything from 7 on
    // give null.
    static const char *const kNames[] = {nullptr, "FIXED", "DYNAMIC", "COMPRESSED", "REDUNDANT", "COMPACT", "PAGE"};
    return rowFormat > 0 && rowFormat < int(std::size(kNames)) ? kNames[rowFormat] : nullptr;
}

void ReadTableOptions(const unsigned char *b, int64_t n, CTableDefinition &definition)
{
    using byte_order::Byte;
    using byte_order::Le16;
    using byte_order::Le32;
    // Options are reset first, so each early return leaves them all zero.
    definition.m_tableOptions = CFrmTableOptions();
    if (n < frm::kHeaderSize || b[0] != 0xFE || b[1] != 0x01)
        return;
    // The form version: MySQL 4.0 and older (6 and 7) kept other things in these bytes.
    if (Byte(b, n, 2) < 9)
        return;
    CFrmTableOptions &options = definition.m_tableOptions;
    options.maxRows = Le32(b, n, 18);
    options.minRows = Le32(b, n, 22);
    options.avgRowLength = Le32(b, n, 34);
    options.optionBits = Le16(b, n, 30);
    // Bits 2-3 of byte 39: 0x08 shifts to 2 and masks to 2, the yes choice.
    options.pageChecksum = int(Byte(b, n, 39) >> 2 & 3);
    options.rowFormat = int(Byte(b, n, 40));
    options.statsSamplePages = Le16(b, n, 42);
    options.statsAutoRecalc = int(Byte(b, n, 44));
    options.keyBlockSize = Le16(b, n, 62);

    int64_t from = 0;
    int64_t to = 0;
    // One flag byte per key of the key section, in its order.
    if (!FindFrmExtraEntry(b, n, kFrmExtraKeyFlags, &from, &to) || to - from != int64_t(definition.m_keys.size()))
        return;
    // Reached only when the key-flags entry has exactly one byte per key, so from walks [from, to)
    // in key order and never past it.
    for (FrmKey &key : definition.m_keys)
        key.ignored = (b[from++] & kFrmExtraKeyIgnored) != 0;
}

void ReadTableOptions(const QString &frmPath, CTableDefinition &definition)
{
    QFile file(frmPath);
    if (!file.open(QIODevice::ReadOnly)) {
        // An unopenable file also clears the options; the keys are left unmarked.
        definition.m_tableOptions = CFrmTableOptions();
        return;
    }
    // The header and the extra section it announces (at most 65,535 bytes).
    const QByteArray head = file.read(frm::kHeaderSize + 65535);
    // The read can be shorter than asked; passing its real size keeps every header read within the
    // bytes actually read.
    ReadTableOptions(reinterpret_cast<const unsigned char *>(head.constData()), head.size(), definition);
}
