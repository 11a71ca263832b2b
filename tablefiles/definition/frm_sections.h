#pragma once
// Where the sections of a table .frm lie.
//
// The file's 64-byte header records the key section's start (bytes 6-7) and, through the
// entry after the header's extra block (bytes 4-5 give its length), the form information's
// start. MySQL 5 writes the sections at fixed places (key section 4096, form information
// 8192 or a later 4096 boundary, screen entries after it); MariaDB 10 packs them one after
// the other with no screen entries, so only the header tells where they are. A header whose
// positions fall outside the file or contradict each other is not trusted: the readers then
// take the fixed places, as for a file without a usable header.
#include <QByteArray>
#include <QtGlobal>

class QIODevice;

namespace frm {

// The fixed header every .frm starts with.
inline constexpr qint64 kHeaderSize = 64;
// The form information's place in a MySQL 5 file (a later 4096 boundary in some).
inline constexpr qint64 kUsualFormInfo = 8192;
// The form information's length: counts, then the lengths of the later sections.
inline constexpr qint64 kFormInfoSize = 288;
// Offsets inside the form information: the field count, then the lengths (16 bits each)
// of the screen entries, the names text, the value lists, the comments and the generated
// columns' expressions that follow the field records.
inline constexpr qint64 kFieldCount = 258;
inline constexpr qint64 kScreensLength = 260;
inline constexpr qint64 kNamesLength = 268;
inline constexpr qint64 kListsLength = 274;
inline constexpr qint64 kCommentsLength = 284;
inline constexpr qint64 kExpressionsLength = 286;
// From the form information to the first name entry of a file with screen entries (the
// form information and the first screen's 48-byte header).
inline constexpr qint64 kFirstNameEntry = 336;
// Opens the names text and ends each name in it.
inline constexpr unsigned char kNamesSeparator = 0xFF;

} // namespace frm

struct FrmSections
{
    // Start of the key section (key count, then each key's header and parts); the first
    // key's parts begin 14 bytes further on.
    qint64 keyInfo = 4096;
    // Start of the form information (288 bytes: counts, lengths of the later sections).
    qint64 formInfo = 8192;
    // True when the form information sits where the header says and holds no screen
    // entries: the field records follow it directly, then the names text.
    bool packed = false;
    // Of a packed file (0 otherwise): the field count, the first field record, the 0xFF
    // that opens the names text, and the bytes of the names text and the value lists
    // (bounded by the file).
    int fieldCount = 0;
    qint64 fieldRecords = 0;
    qint64 namesText = 0;
    qint64 namesAndListsLength = 0;
    // The form version (header byte 2): 9 and 10 from MySQL 4.1 on; 6 and 7 in files of
    // MySQL 3.23 and 4.0, whose keys have 4-byte headers and whose field records are 11
    // bytes long (see frm_old_layout.h). 0 without a header.
    int formVersion = 0;

    bool OldLayout() const { return formVersion == 6 || formVersion == 7; }
    // Each key opens with a header of 8 bytes (4 in the old layout) after the section's own
    // 6 bytes; a key part takes 9 bytes (7 in files of form version 6).
    qint64 KeyPartsOffset() const { return keyInfo + 6 + (OldLayout() ? 4 : 8); }
    int KeyPartSize() const { return formVersion == 6 ? 7 : 9; }
};

// The sections of the .frm image bytes[0, size).
FrmSections LocateFrmSections(const unsigned char *bytes, qint64 size);
// The same for an open file (reads its header and form information).
FrmSections LocateFrmSections(QIODevice &file, qint64 fileSize);

// Where the field records and the sections after them lie, by the lengths the form
// information gives: the records (after the screen entries, if any), then the names text,
// the value lists, the field comments and the expressions (generated columns; in MariaDB
// 10.2+ also expression defaults and CHECK constraints). Unread (read false) when the form
// information or the sections fall outside the image.
struct FrmFieldSections
{
    bool read = false;
    int fieldCount = 0;
    qint64 records = 0;
    qint64 comments = 0;
    qint64 commentsLength = 0;
    qint64 expressions = 0;
    qint64 expressionsLength = 0;
};
FrmFieldSections LocateFieldSections(const unsigned char *bytes, qint64 size);
// A .frm image of MySQL 4.1 or later with fields, and where its sections lie.
struct CCurrentFrmImage
{
    const unsigned char *bytes = nullptr;
    qint64 size = 0;
    FrmSections sections;
    FrmFieldSections fields;
};
// False for any other image, or one whose field sections do not lie inside it (nothing of
// the file can then be held against itself).
bool LocateCurrentFrm(const QByteArray &frm, CCurrentFrmImage &image);

// The whole .frm at path, for the readers that take it in one piece; empty when it cannot
// be read or is larger than any .frm (16 MiB).
class QString;
QByteArray ReadWholeFrm(const QString &path);
