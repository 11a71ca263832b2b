/*
 * Finds where each live record of a MyISAM data file lies by walking the file's own layout, with
 * no help from the program's readers. RecordPlaces reads the record, deleted and data-length
 * counts and the BLOB count from the .MYI, then hands them to one of three walkers. The fixed
 * walker cuts the file into equal slots. The dynamic walker reads block headers and follows the
 * links of split records. The compressed walker steps over length-coded record heads after the
 * file header. Each walker checks that what it found matches the index's record count.
 */
#include "support/record_places.h"

#include "support/failure_text.h"

#include <algorithm>

// A stretch [start, end) overlaps [from, to) when each starts before the other ends. Any range
// starting inside the shared header counts as touching the record, because the record cannot be
// unpacked without those bytes.
bool CRecordPlace::Overlaps(int64_t from, int64_t to) const
{
    return from < sharedHeader || std::any_of(stretches.begin(), stretches.end(), [&](const CRecordStretch &s) {
               return s.start < to && from < s.end;
           });
}

int64_t CRecordPlace::End() const
{
    // A place with no stretches gives 0.
    int64_t end = 0;
    for (const CRecordStretch &s : stretches)
        end = std::max(end, s.end);
    return end;
}

namespace {

// Reads n bytes at at as a big-endian number: bytes 01 02 give 258. The caller keeps at + n inside
// b.
int64_t Be(const QByteArray &b, int64_t at, int n)
{
    int64_t v = 0;
    for (int i = 0; i < n; ++i)
        v = (v << 8) | uint8_t(b[qsizetype(at + i)]);
    return v;
}

// Reads the same bytes little-endian: 01 02 give 513.
int64_t Le(const QByteArray &b, int64_t at, int n)
{
    int64_t v = 0;
    for (int i = n - 1; i >= 0; --i)
        v = (v << 8) | uint8_t(b[qsizetype(at + i)]);
    return v;
}

// The state of a .MYI: live records, deleted records and the data length.
struct IndexState
{
    int64_t records = 0, deleted = 0, dataLength = 0;
    int blobs = 0;
};

bool ReadState(const QByteArray &index, IndexState &state)
{
    // Reading the base position at 12 needs only a few bytes, but the counts read up to byte 76,
    // so 100 is a floor for a usable header.
    if (index.size() < 100)
        return false;
    state.records = Be(index, 28, 8);
    state.deleted = Be(index, 36, 8);
    state.dataLength = Be(index, 68, 8);
    // The base information (its position at 12) as MyISAM writes it: five numbers of 8
    // bytes, eight of 4, four single bytes and the pack-bit count, then the BLOB count.
    const int64_t base = Be(index, 12, 2);
    // The BLOB count lies 78 bytes past base, and the bound of base + 110 keeps that read inside
    // the index.
    if (base + 110 > index.size())
        return false;
    const int64_t blobsAt = base + 8 * 5 + 4 * 8 + 4 + 2;
    state.blobs = int(Be(index, blobsAt, 2));
    return true;
}

bool FixedPlaces(const QByteArray &data, const IndexState &state, std::vector<CRecordPlace> &out, QString *why)
{
    // Deleted rows keep their slots in a fixed file, so the stride divides the file by live plus
    // deleted rows. For example, 3 live and 1 deleted in 400 bytes give a stride of 100.
    const int64_t rowSlots = state.records + state.deleted;
    // With no slots counted, only an empty file is accepted.
    if (rowSlots == 0)
        return data.isEmpty() || Fail(why, "rows in a file whose index counts none");
    if (state.dataLength != data.size() || data.size() % rowSlots != 0)
        return Fail(why, "the data length is not a whole number of rows");
    const int64_t stride = data.size() / rowSlots;
    for (int64_t at = 0; at < data.size(); at += stride) {
        // A slot whose first byte has its low bit set is taken as live. Every other slot is
        // skipped.
        if ((uint8_t(data[qsizetype(at)]) & 1) != 0)
            out.push_back(CRecordPlace{{{at, at + stride}}});
    }
    return int64_t(out.size()) == state.records || Fail(why, "the live rows are not the index's count");
}

// One block of a dynamic file: its header, data and unused bytes, and for the parts of a
// split record the next part.
struct Block
{
    int type = 0;
    int64_t length = 0; // the whole block, header included
    int64_t next = -1;
    bool first = false; // a record starts here
};

// Reads the header at at into b, with length covering the header and the block body. The need()
// checks keep each header read inside the file. False for an unknown type, a header cut off by the
// end, or a block longer than what remains. For example, type 1 followed by 00 10 gives 3 + 16 =
// 19 bytes.
bool ReadBlock(const QByteArray &d, int64_t at, Block &b)
{
    const int64_t left = d.size() - at;
    auto need = [&](int n) { return left >= n; };
    if (!need(1))
        return false;
    b = Block();
    b.type = uint8_t(d[qsizetype(at)]);
    switch (b.type) {
    // Type 0 takes its length from a 3-byte field and never starts a record, so the walk steps
    // over it.
    case 0: if (!need(20)) return false; b.length = Be(d, at + 1, 3); break;
    case 1: if (!need(3)) return false; b.length = 3 + Be(d, at + 1, 2); b.first = true; break;
    case 2: if (!need(4)) return false; b.length = 4 + Be(d, at + 1, 3); b.first = true; break;
    case 3: if (!need(4)) return false; b.length = 4 + Be(d, at + 1, 2) + Be(d, at + 3, 1); b.first = true; break;
    case 4: if (!need(5)) return false; b.length = 5 + Be(d, at + 1, 3) + Be(d, at + 4, 1); b.first = true; break;
    case 5: if (!need(13)) return false; b.length = 13 + Be(d, at + 3, 2); b.next = Be(d, at + 5, 8); b.first = true; break;
    case 6: if (!need(15)) return false; b.length = 15 + Be(d, at + 4, 3); b.next = Be(d, at + 7, 8); b.first = true; break;
    // Types 7 to 12 never start a record and are only valid as later parts of a chain.
    case 7: if (!need(3)) return false; b.length = 3 + Be(d, at + 1, 2); break;
    case 8: if (!need(4)) return false; b.length = 4 + Be(d, at + 1, 3); break;
    case 9: if (!need(4)) return false; b.length = 4 + Be(d, at + 1, 2) + Be(d, at + 3, 1); break;
    case 10: if (!need(5)) return false; b.length = 5 + Be(d, at + 1, 3) + Be(d, at + 4, 1); break;
    case 11: if (!need(11)) return false; b.length = 11 + Be(d, at + 1, 2); b.next = Be(d, at + 3, 8); break;
    case 12: if (!need(12)) return false; b.length = 12 + Be(d, at + 1, 3); b.next = Be(d, at + 4, 8); break;
    case 13: if (!need(16)) return false; b.length = 16 + Be(d, at + 5, 3); b.next = Be(d, at + 8, 8); b.first = true; break;
    default: return false;
    }
    return b.length > 0 && b.length <= left;
}

bool DynamicPlaces(const QByteArray &data, const IndexState &state, std::vector<CRecordPlace> &out, QString *why)
{
    if (state.dataLength != data.size())
        return Fail(why, "the data length is not the file's");
    int64_t at = 0;
    // The walk moves from block to block by whole lengths. A header that cannot be read anywhere
    // before the end fails the whole file rather than being skipped.
    while (at < data.size()) {
        Block b;
        if (!ReadBlock(data, at, b))
            return Fail(why, QString("no block at %1").arg(at));
        if (b.first) {
            CRecordPlace place;
            place.stretches.push_back({at, at + b.length});
            // The parts of a split record, by their links.
            int64_t next = b.next;
            // The limit of 100000 parts stops a chain whose links loop. A link must land on a
            // readable block that is not a record start and whose type is at least 7.
            for (int parts = 0; next >= 0; ++parts) {
                Block part;
                if (parts > 100000 || next >= data.size() || !ReadBlock(data, next, part) || part.first ||
                    part.type < 7)
                    return Fail(why, QString("a broken chain from %1").arg(at));
                place.stretches.push_back({next, next + part.length});
                next = part.next;
            }
            out.push_back(place);
        }
        // After a chained record the walk still moves on by the first block's length only. Its
        // other parts are stepped over on their own when the walk reaches them, since they do not
        // start records.
        at += b.length;
    }
    return int64_t(out.size()) == state.records || Fail(why, "the records are not the index's count");
}

// A coded length of a compressed record head.
bool PackLength(const QByteArray &d, int64_t at, int version, int64_t &length, int &used)
{
    // The first byte below 254 is the length itself (200 gives 200, with 1 byte used). 254 takes
    // the next 2 bytes little-endian (3 used). 255 takes 3 bytes for version 1 and 4 otherwise.
    if (at >= d.size())
        return false;
    const uint8_t b = uint8_t(d[qsizetype(at)]);
    used = b < 254 ? 1 : (b == 254 ? 3 : (version == 1 ? 4 : 5));
    if (at + used > d.size())
        return false;
    length = b < 254 ? b : Le(d, at + 1, used - 1);
    return true;
}

bool CompressedPlaces(const QByteArray &data, const IndexState &state, std::vector<CRecordPlace> &out, QString *why)
{
    // The file must be at least 32 bytes and begin with the three bytes checked before its header
    // fields are read.
    if (data.size() < 32 || !data.startsWith("\xFE\xFE\x08"))
        return Fail(why, "not a compressed data file");
    const int64_t headerLength = Le(data, 4, 4);
    const int version = uint8_t(data[27]);
    int64_t at = headerLength;
    // The walk stops once it has as many records as the index counts. It is not checked to reach
    // the data length.
    while (int64_t(out.size()) < state.records) {
        int64_t length = 0, blobLength = 0;
        int used = 0, blobUsed = 0;
        if (!PackLength(data, at, version, length, used))
            return Fail(why, QString("no record head at %1").arg(at));
        // Tables with BLOBs carry a second coded length after the record length. Its bytes sit in
        // the record's stretch but are not added to its length.
        if (state.blobs > 0 && !PackLength(data, at + used, version, blobLength, blobUsed))
            return Fail(why, QString("no BLOB length at %1").arg(at));
        const int64_t end = at + used + blobUsed + length;
        if (end > data.size())
            return Fail(why, QString("a record past the end at %1").arg(at));
        // Every compressed record shares the header bytes up to headerLength, which Overlaps
        // counts as part of each record.
        out.push_back(CRecordPlace{{{at, end}}, headerLength});
        at = end;
    }
    return true;
}

} // namespace

bool RecordPlaces(const QByteArray &data, const QByteArray &index, StoredRowKind kind, std::vector<CRecordPlace> &out,
                  QString *why)
{
    // On failure out may still hold the places found before the fault.
    out.clear();
    IndexState state;
    if (!ReadState(index, state))
        return Fail(why, "the index is too short");
    switch (kind) {
    case StoredRowKind::Fixed: return FixedPlaces(data, state, out, why);
    case StoredRowKind::Dynamic: return DynamicPlaces(data, state, out, why);
    case StoredRowKind::Compressed: return CompressedPlaces(data, state, out, why);
    }
    // Reached only for a kind outside the three handled.
    return false;
}
