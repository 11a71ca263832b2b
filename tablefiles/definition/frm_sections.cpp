/*
 * Works out where the sections of a .frm image lie, starting from its header and form information.
 * Locate takes a read callback that returns a requested byte range, zero-filled past the end, so
 * the same checks serve an in-memory image and an open device. LocateFieldSections builds on the
 * byte-image version to place the field records and the sections after them. LocateCurrentFrm runs
 * both and accepts only a current-layout image with fields. ReadWholeFrm loads a file for those
 * byte-image readers.
 */
#include "tablefiles/definition/frm_sections.h"

#include "platform/byte_order.h"
#include "tablefiles/definition/frm_field_record.h"

#include <QFile>
#include <QIODevice>
#include <cstring>
#include <vector>

namespace {

using byte_order::Le16;
using byte_order::Le32;

using frm::kFirstNameEntry;
using frm::kFormInfoSize;
using frm::kHeaderSize;
using frm::kNamesSeparator;
using frm::kUsualFormInfo;

// The boundary the fixed placement puts the form information on; together with kUsualFormInfo it
// accepts 8192, 12288 and so on.
const qint64 kFormBoundary = 4096;
// A little room after the first name entry of a file with screen entries.
const qint64 kNamesRoom = 16;

// read(offset, count) gives count bytes (zeros past the end of the file).
template <class Read>
FrmSections Locate(Read read, qint64 size)
{
    // Each early return hands back these defaults (key section 4096, form information 8192) for
    // whatever was not yet set.
    FrmSections s;
    if (size < kHeaderSize)
        return s;
    const std::vector<unsigned char> head = read(0, kHeaderSize);
    if (head[0] != 0xFE || head[1] != 0x01)
        return s;
    s.formVersion = head[2];

    // The entry holding the form information's offset follows the header's extra block, whose
    // length is in header bytes 4-5; a length of 32, for example, puts the entry at 96.
    const qint64 formEntry = kHeaderSize + Le16(head.data(), kHeaderSize, 4);
    qint64 form = -1;
    if (formEntry + 4 <= size) {
        const std::vector<unsigned char> entry = read(formEntry, 4);
        form = Le32(entry.data(), 4, 0);
    }
    // The header's form offset counts only if all 288 bytes of the form information fit in the
    // file; a missing entry leaves form at -1, which fails here.
    const bool formInside = form >= kHeaderSize && form + kFormInfoSize <= size;

    // The key section lies after the header and before the form information.
    const qint64 key = Le16(head.data(), kHeaderSize, 6);
    // The key offset is taken only when the first key's parts, 14 bytes on, start inside the file
    // and, with a trusted form offset, the key section comes before it.
    if (key >= kHeaderSize && key + 14 < size && (!formInside || key < form))
        s.keyInfo = key;
    // Without a trusted form offset, formInfo stays at the fixed 8192.
    if (!formInside)
        return s;

    // Fixed placement: a 4096-byte boundary from 8192 on, with room for the names.
    if (form >= kUsualFormInfo && form % kFormBoundary == 0 && form + kFirstNameEntry + kNamesRoom <= size)
        s.formInfo = form;

    // Packed placement: no screen entries, the field records right after the form
    // information and the names text (opened by 0xFF) right after the records.
    const std::vector<unsigned char> info = read(form, kFormInfoSize);
    const qint64 fields = Le16(info.data(), kFormInfoSize, frm::kFieldCount);
    const qint64 screenLength = Le16(info.data(), kFormInfoSize, frm::kScreensLength);
    const qint64 records = form + kFormInfoSize;
    // With no screen entries the names text begins right after the last record: form 2048, for
    // example, puts the records at 2336 and, with 3 fields, the names three record sizes later.
    const qint64 names = records + qint64(frm::kFieldRecordSize) * fields;
    // A separator one bit from 0xFF is a damaged one: the names text is still there.
    const unsigned char opening = names < size ? read(names, 1)[0] : 0;
    // The opening byte passes when its complement has at most one bit set, that is 0xFF or one bit
    // off it. 0xFB gives 0x04, and 0x04 & 0x03 is 0, so it passes. 0xFA gives 0x05, which keeps a
    // bit after the mask and fails.
    const unsigned char flipped = static_cast<unsigned char>(~opening);
    // Any screen length, zero fields or a names offset at or past the end means the file is not
    // packed; formInfo then stays as the fixed check left it.
    if (screenLength != 0 || fields == 0 || names >= size || (flipped & (flipped - 1)) != 0)
        return s;
    s.packed = true;
    s.formInfo = form;
    s.fieldCount = int(fields);
    s.fieldRecords = records;
    s.namesText = names;
    const qint64 namesLength = Le16(info.data(), kFormInfoSize, frm::kNamesLength);
    const qint64 listsLength = Le16(info.data(), kFormInfoSize, frm::kListsLength);
    const qint64 recorded = namesLength + listsLength;
    // A recorded length under 2, or one running past the end, is replaced by the rest of the file:
    // names at 2500, size 3000 and recorded 700 give 500.
    s.namesAndListsLength = (recorded >= 2 && names + recorded <= size) ? recorded : size - names;
    return s;
}

} // namespace

FrmSections LocateFrmSections(const unsigned char *bytes, qint64 size)
{
    return Locate(
        [bytes, size](qint64 offset, qint64 count) {
            // The vector starts zeroed and each byte is fetched through byte_order::Byte bounded
            // by size.
            std::vector<unsigned char> out(size_t(count), 0);
            for (qint64 i = 0; i < count; ++i)
                out[size_t(i)] = static_cast<unsigned char>(byte_order::Byte(bytes, size, offset + i));
            return out;
        },
        size);
}

FrmSections LocateFrmSections(QIODevice &file, qint64 fileSize)
{
    return Locate(
        [&file](qint64 offset, qint64 count) {
            std::vector<unsigned char> out(size_t(count), 0);
            // A failed seek or a short read leaves the rest of the buffer zero, which is what
            // Locate expects past the end.
            if (file.seek(offset))
                file.read(reinterpret_cast<char *>(out.data()), count);
            return out;
        },
        fileSize);
}

FrmFieldSections LocateFieldSections(const unsigned char *b, qint64 n)
{
    FrmFieldSections s;
    if (n < kHeaderSize)
        return s;
    // Takes whichever form offset LocateFrmSections settled on, the header's or the fixed 8192;
    // the check below rejects one whose 288 bytes do not fit.
    const qint64 form = LocateFrmSections(b, n).formInfo;
    if (form + kFormInfoSize > n)
        return s;
    const qint64 fields = Le16(b, n, form + frm::kFieldCount);
    // These offsets equal frm::kScreensLength, kNamesLength, kListsLength, kCommentsLength and
    // kExpressionsLength.
    const qint64 screens = Le16(b, n, form + 260);
    const qint64 namesLength = Le16(b, n, form + 268);
    const qint64 listsLength = Le16(b, n, form + 274);
    s.commentsLength = Le16(b, n, form + 284);
    s.expressionsLength = Le16(b, n, form + 286);
    s.fieldCount = int(fields);
    // Screen entries, if any, sit between the form information and the records, so a packed file
    // adds 0 here.
    s.records = form + kFormInfoSize + screens;
    s.comments = s.records + qint64(frm::kFieldRecordSize) * fields + namesLength + listsLength;
    s.expressions = s.comments + s.commentsLength;
    // Only the end of the expressions is checked against the image size.
    s.read = s.expressions + s.expressionsLength <= n;
    return s;
}

bool LocateCurrentFrm(const QByteArray &frm, CCurrentFrmImage &image)
{
    // image keeps a pointer into frm's buffer, so frm must stay alive and unchanged while image is
    // used.
    image.bytes = reinterpret_cast<const unsigned char *>(frm.constData());
    image.size = frm.size();
    image.sections = LocateFrmSections(image.bytes, image.size);
    // Version 0 means no valid header; versions 6 and 7 use the older key and record layout.
    if (image.sections.formVersion == 0 || image.sections.OldLayout())
        return false;
    image.fields = LocateFieldSections(image.bytes, image.size);
    return image.fields.read && image.fields.fieldCount > 0;
}

QByteArray ReadWholeFrm(const QString &path)
{
    // Larger files are refused rather than read; a file that fails to open also gives an empty
    // array.
    const qint64 largest = 16 * 1024 * 1024;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > largest)
        return QByteArray();
    return file.readAll();
}
