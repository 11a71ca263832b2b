#include "tablefiles/definition/frm_primary_key.h"

#include "tablefiles/definition/frm_key_section.h"
#include "tablefiles/definition/frm_sections.h"

#include <QIODevice>

#include <cstring>

namespace {

constexpr int kWindow = 512;

// The first key from the window at its parts: a part's field number is its first byte, and
// the parts end at 0xFF or at a second byte other than 0x80.
FrmPrimaryKey PrimaryKeyFromWindow(const unsigned char *w, int partSize)
{
    FrmPrimaryKey key;
    if (w[0] == 0)
        return key;
    key.anyKey = true;
    std::vector<int> fields;
    int pos = 0;
    while (pos + partSize <= kWindow && w[pos] != 0xFF) {
        if (w[pos + 1] != 0x80)
            break;
        fields.push_back(w[pos]);
        pos += partSize;
    }
    static const char kPrimary[] = "PRIMARY";
    for (int i = pos + 1; i + 7 <= kWindow; ++i) {
        if (std::memcmp(w + i, kPrimary, 7) == 0) {
            key.primary = true;
            key.fields = std::move(fields);
            break;
        }
    }
    return key;
}

} // namespace

QString FrmPrimaryKey::KeyString() const
{
    QString keyString;
    for (int field : fields)
        keyString += QString::number(field);
    return keyString;
}

FrmPrimaryKey ReadFrmPrimaryKey(QIODevice &file, const FrmSections &sections, const FrmKeySection &keys)
{
    if (keys.read) {
        // Its parts are taken whole, however high their field numbers.
        FrmPrimaryKey key;
        key.anyKey = true;
        key.primary = keys.FirstKeyIsPrimary();
        if (key.primary)
            key.fields = keys.keys.front().fields;
        return key;
    }
    unsigned char window[kWindow];
    std::memset(window, 0, sizeof window); // a short file leaves zeros
    if (file.seek(sections.KeyPartsOffset()))
        file.read(reinterpret_cast<char *>(window), kWindow);
    return PrimaryKeyFromWindow(window, sections.KeyPartSize());
}
