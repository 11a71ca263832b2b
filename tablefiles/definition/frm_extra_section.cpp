/*
 * Walks the extra section after the header entry by entry and returns the bounds of the one entry
 * of the asked type. An entry that runs past the section's end, a two-byte length below 256, or a
 * second entry of that type makes the whole lookup fail.
 */
#include "tablefiles/definition/frm_extra_section.h"

#include "platform/byte_order.h"
#include "tablefiles/definition/frm_sections.h"

bool FindFrmExtraEntry(const unsigned char *b, int64_t n, int type, int64_t *from, int64_t *to)
{
    using byte_order::Byte;
    using byte_order::Le16;
    const int64_t length = Le16(b, n, 4);
    const int64_t end = frm::kHeaderSize + length;
    // An older file has "//" where the section would start, and no section.
    if (length == 0 || end > n || Byte(b, n, frm::kHeaderSize) == '/')
        return false;
    bool found = false;
    for (int64_t p = frm::kHeaderSize; p < end;) {
        if (p + 2 > end)
            return false;
        const int entryType = int(b[p]);
        int64_t entry = b[p + 1];
        p += 2;
        if (entry == 0) {
            if (p + 2 > end)
                return false;
            entry = Le16(b, n, p);
            p += 2;
            // A length under 256 fits the one-byte form, so its two-byte form is taken as damage.
            if (entry < 256)
                return false;
        }
        if (p + entry > end)
            return false;
        if (entryType == type) {
            if (found)
                return false;
            found = true;
            *from = p;
            *to = p + entry;
        }
        p += entry;
    }
    return found;
}
