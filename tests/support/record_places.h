#pragma once
// Where each live record of a sound data file lies, in file order (the order of its first
// block): the stretches of the file, block headers included, that hold its bytes. A test
// that damages a copy of the file tells from them which rows the damage left untouched.
// The walk follows the MyISAM formats on its own, so it is no reading of the program's.
#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

struct CRecordStretch
{
    int64_t start = 0;
    int64_t end = 0; // one past the last byte
};

struct CRecordPlace
{
    std::vector<CRecordStretch> stretches; // the record's own blocks, its first block first
    // Bytes from the start of the file that every record needs (a compressed table's
    // header, whose code trees unpack them); 0 for none.
    int64_t sharedHeader = 0;
    // True when a byte of [from, to) belongs to the record.
    bool Overlaps(int64_t from, int64_t to) const;
    // One past the record's last byte in the file.
    int64_t End() const;
};

enum class StoredRowKind { Fixed, Dynamic, Compressed };

// The live records of the sound data file data. index is the table's .MYI (the fixed-row
// stride and a compressed table's BLOB count come from it). False, with *why, when the file
// does not walk cleanly from its first byte to its recorded end.
bool RecordPlaces(const QByteArray &data, const QByteArray &index, StoredRowKind kind, std::vector<CRecordPlace> &out,
                  QString *why);
