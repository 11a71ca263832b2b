#pragma once
// The primary key of a table .frm as the folder scan and the table definition both read it:
// the first key, taken as the primary key only when it is named PRIMARY.
//
// From the key section when its counts, parts and names hold together; otherwise from a
// 512-byte window at the first key's parts, as older files and damaged sections allow: parts
// while their second byte is 0x80 (field numbers up to 255), then the word PRIMARY anywhere
// after them.
#include <QString>

#include <vector>

class QIODevice;
struct FrmSections;
struct FrmKeySection;

struct FrmPrimaryKey
{
    // Something stands where the first key's parts begin (false: nothing is known of a key).
    bool anyKey = false;
    // The first key is the primary key.
    bool primary = false;
    // The primary key's 1-based field numbers in key order; empty unless primary.
    std::vector<int> fields;

    // The field numbers back to back ("13"): a key string cannot tell 1,3 from 13, which is
    // why the numbers are also kept one by one.
    QString KeyString() const;
};

// keys: the section as ReadFrmKeySection read it from file; the window is read from file only
// when the section was not read.
FrmPrimaryKey ReadFrmPrimaryKey(QIODevice &file, const FrmSections &sections, const FrmKeySection &keys);
