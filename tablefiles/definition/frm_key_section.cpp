#include "tablefiles/definition/frm_key_section.h"

#include "platform/byte_order.h"
#include "tablefiles/definition/frm_sections.h"

#include <QIODevice>
#include <algorithm>

namespace {

using byte_order::Byte;
using byte_order::Le16;

const int kSectionHead = 6;
const int kFieldNumberMask = 0x3FFF;
const unsigned char kNameOpener = 0xFF;
// A part's sort byte has this bit for a descending part.
const int kDescendingPart = 0x80;
// A key section is a few kilobytes at most (64 keys of up to 32 parts, their names and
// comments); reading this much always takes it whole.
const qint64 kLargestSection = 256 * 1024;

} // namespace

int FrmKeySection::LongHashKeyCount() const
{
    return int(std::count_if(keys.begin(), keys.end(),
                             [](const FrmKey &k) { return k.algorithm == kFrmKeyAlgorithmLongHash; }));
}

FrmKeySection ReadFrmKeySection(const unsigned char *b, qint64 n, const FrmSections &sections)
{
    FrmKeySection section;
    if (n < kSectionHead)
        return section;
    int keyCount = int(Byte(b, n, 0));
    int partCount = int(Byte(b, n, 1));
    if (keyCount & 0x80) {
        keyCount = (partCount << 7) | (keyCount & 0x7F);
        partCount = int(Le16(b, n, 2));
    }
    const bool old = sections.OldLayout();
    const qint64 keyHead = old ? 4 : 8;
    const qint64 partSize = sections.KeyPartSize();
    qint64 p = kSectionHead;
    int partsSeen = 0;
    for (int k = 0; k < keyCount; ++k) {
        if (p + keyHead > n)
            return FrmKeySection();
        FrmKey key;
        const int parts = int(Byte(b, n, p + (old ? 3 : 4)));
        key.algorithm = old ? 0 : int(Byte(b, n, p + 5));
        key.flags = int(old ? Byte(b, n, p) : Le16(b, n, p)) ^ kFrmKeyUnique;
        key.blockSize = old ? 0 : int(Le16(b, n, p + 6));
        p += keyHead;
        if (p + parts * partSize > n)
            return FrmKeySection();
        for (int j = 0; j < parts; ++j, p += partSize) {
            key.fields.push_back(int(Le16(b, n, p)) & kFieldNumberMask);
            // The shorter parts of the oldest files keep no length where later ones do.
            key.partLengths.push_back(partSize >= 9 ? int(Le16(b, n, p + 7)) : 0);
            key.partDescending.push_back((int(Byte(b, n, p + 4)) & kDescendingPart) != 0);
        }
        partsSeen += parts;
        section.keys.push_back(std::move(key));
    }
    // No key counted tells nothing the older reading of the first key's parts does not
    // (a section whose counts are lost reads as none).
    // MariaDB counts a part for the hash of each unique key on long values, which has none
    // of its own in the section.
    if ((partsSeen != partCount && partsSeen + section.LongHashKeyCount() != partCount) || keyCount == 0)
        return FrmKeySection();
    // The names: 0xFF, then each name ended by 0xFF, then a zero byte.
    if (p >= n || b[p] != kNameOpener)
        return FrmKeySection();
    ++p;
    for (FrmKey &key : section.keys) {
        const qint64 start = p;
        while (p < n && b[p] != kNameOpener && b[p] != 0)
            ++p;
        if (p >= n || b[p] != kNameOpener)
            return FrmKeySection();
        key.name = QByteArray(reinterpret_cast<const char *>(b + start), qsizetype(p - start));
        ++p;
    }
    // The comments: after the names' closing zero byte, each of a key that has one, in key
    // order. One that runs past the section is left out; the keys stand without it.
    if (p < n && b[p] == 0)
        ++p;
    for (FrmKey &key : section.keys) {
        if (!(key.flags & kFrmKeyUsesComment))
            continue;
        const qint64 length = Le16(b, n, p);
        if (p + 2 + length > n)
            break;
        key.comment = QByteArray(reinterpret_cast<const char *>(b + p + 2), qsizetype(length));
        p += 2 + length;
    }
    section.read = true;
    return section;
}

FrmKeySection ReadFrmKeySection(QIODevice &file, const FrmSections &sections)
{
    if (!file.seek(sections.keyInfo))
        return FrmKeySection();
    // No more than the file holds: a read asks for its whole length up front.
    const QByteArray bytes = file.read(std::min(kLargestSection, std::max<qint64>(0, file.size() - sections.keyInfo)));
    return ReadFrmKeySection(reinterpret_cast<const unsigned char *>(bytes.constData()), bytes.size(), sections);
}
