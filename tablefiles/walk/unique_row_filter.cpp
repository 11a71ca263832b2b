/*
 * Detects rows that repeat an earlier row of a unique key's value, and key values shared by rows
 * that differ. Each key's value is hashed with its key index into one open-addressing slot table
 * over an append-only entry list. Admit looks each value up, remembers new ones through Put and
 * records clashes through NoteClash. AddUniqueRowReport joins the reports of separate walks.
 */
#include "tablefiles/walk/unique_row_filter.h"

#include <algorithm>
#include <utility>

namespace {

// The offset scaled by the key's index keeps equal digests of different keys apart, and the final
// OR makes every result odd, so it is never 0.
uint64_t UniqueSlotHash(uint64_t key, int index)
{
    // One table holds every key's values: a value of another key lands elsewhere.
    uint64_t x = key + 0x9E3779B97F4A7C15ULL * static_cast<uint64_t>(index + 1);
    x ^= x >> 31;
    x *= 0xBF58476D1CE4E5B9ULL;
    x ^= x >> 29;
    return x | 1;
}

uint64_t ClashRowHash(uint64_t value, const CRowDigest &digest)
{
    return (value * 0x94D049BB133111EBULL) ^ digest.row;
}

} // namespace

CUniqueRowFilter::CUniqueRowFilter(CUniqueKeyParts parts) : m_parts(std::move(parts)) {}

CUniqueRowFilter::Slot *CUniqueRowFilter::SlotFor(uint64_t key)
{
    // Linear probing: the low bits of key pick the first slot, and a slot matches when its tag is
    // key's high half and its entry's keyLow is the low half. m_slots must be a non-empty power of
    // two. The loop ends because Put keeps the table at most half full.
    const size_t mask = m_slots.size() - 1;
    const uint32_t tag = static_cast<uint32_t>(key >> 32);
    size_t i = static_cast<size_t>(key) & mask;
    const uint32_t low = static_cast<uint32_t>(key);
    while (m_slots[i].entry != 0 && (m_slots[i].tag != tag || m_entries[m_slots[i].entry - 1].keyLow != low))
        i = (i + 1) & mask;
    return &m_slots[i];
}

void CUniqueRowFilter::Resize(size_t count)
{
    std::vector<Slot, CLargeBlockAllocator<Slot>> fresh(count);
    // Entries never move, so each old slot is reinserted under the key rebuilt from its tag and
    // its entry's keyLow.
    fresh.swap(m_slots);
    for (const Slot &old : fresh)
        if (old.entry != 0)
            *SlotFor(uint64_t(old.tag) << 32 | m_entries[old.entry - 1].keyLow) = old;
}

void CUniqueRowFilter::Reserve(int64_t rows)
{
    // For example, 1000 rows with two unique keys give 2000 entries, so count doubles from 1024 to
    // 4096. The table only grows here.
    const int64_t entries = std::min(kMaxUniqueEntries, rows * static_cast<int64_t>(m_parts.names.size()));
    size_t count = 1024;
    while (static_cast<int64_t>(count) < entries * 2)
        count *= 2;
    if (count > m_slots.size())
        Resize(count);
    m_entries.reserve(static_cast<size_t>(std::max<int64_t>(0, entries)));
}

void CUniqueRowFilter::Prefetch(const CRowDigest &digest) const
{
    if (!digest.checked || m_slots.empty())
        return;
    for (size_t k = 0; k < m_parts.names.size(); ++k) {
        if (digest.keys[k] == 0)
            continue;
        const uint64_t value = UniqueSlotHash(digest.keys[k], static_cast<int>(k));
        // Only the first probe slot of each value is prefetched.
        __builtin_prefetch(&m_slots[static_cast<size_t>(value) & (m_slots.size() - 1)]);
        // A row that is no copy looks up every key's value: load them all.
    }
}

void CUniqueRowFilter::Put(Slot *slot, uint64_t key, uint64_t row, int64_t position)
{
    if (static_cast<int64_t>(m_entries.size()) >= kMaxUniqueEntries)
        return;
    // For example, 1024 slots already holding 512 entries double to 2048. The slot found before
    // Resize is stale afterwards, so it is looked up again.
    if ((m_entries.size() + 1) * 2 > m_slots.size()) {
        Resize(m_slots.size() * 2);
        slot = SlotFor(key);
    }
    // The slot holds the entry's index plus one, which is the vector's size after this push, so 0
    // still means a free slot.
    m_entries.push_back(Entry{static_cast<uint32_t>(key), static_cast<uint32_t>(row), position});
    *slot = Slot{static_cast<uint32_t>(key >> 32), static_cast<uint32_t>(m_entries.size())};
}

void CUniqueRowFilter::NoteClash(int key, uint64_t value, const CRowDigest &digest, int64_t first,
                                 int64_t position)
{
    auto found = m_clashIndex.find(value);
    if (found == m_clashIndex.end()) {
        // A new value is counted even when the list is full, but it is listed only below the cap.
        // Its clash starts with the earlier row's position, and the increment below brings rows to
        // 2.
        ++m_report.clashValues;
        if (m_report.clashes.size() >= kMaxReportedClashes)
            return;
        found = m_clashIndex.emplace(value, m_report.clashes.size()).first;
        CKeyClash clash;
        clash.key = m_parts.names[static_cast<size_t>(key)];
        clash.value = KeyValueText(m_parts, digest, key);
        clash.positions.push_back(first);
        clash.rows = 1;
        m_report.clashes.push_back(std::move(clash));
    }
    CKeyClash &clash = m_report.clashes[found->second];
    ++clash.rows;
    if (clash.positions.size() < kMaxReportedPositions)
        clash.positions.push_back(position);
}

bool CUniqueRowFilter::Admit(const CRowDigest &digest, int64_t position)
{
    if (!digest.checked)
        return true;
    if (m_slots.empty())
        Resize(1024);
    // The first key that holds the row tells a copy: a row equal in every column shares
    // every key's value. Each key's value is looked up once.
    bool first = true;
    for (int k = 0; k < static_cast<int>(m_parts.names.size()); ++k) {
        if (digest.keys[k] == 0)
            continue;
        const uint64_t value = UniqueSlotHash(digest.keys[k], k);
        Slot *slot = SlotFor(value);
        if (slot->entry == 0) {
            Put(slot, value, digest.row, position);
            first = false;
            continue;
        }
        const Entry &earlier = m_entries[slot->entry - 1];
        // For example, a row equal to an earlier one finds that row's entry under its first key
        // with the same 32-bit digest and is dropped. A row sharing the value but not the digest
        // is a clash, and its (value, row) pair is kept so that a later copy of it is dropped too.
        if (first && (earlier.row == static_cast<uint32_t>(digest.row) ||
                      m_clashRows.count(ClashRowHash(value, digest)) > 0)) {
            ++m_report.copies;
            if (m_report.copyPositions.size() < kMaxReportedPositions)
                m_report.copyPositions.push_back(position);
            return false;
        } else {
            NoteClash(k, value, digest, earlier.position, position);
            if (m_clashRows.size() < static_cast<size_t>(kMaxUniqueEntries))
                m_clashRows.emplace(ClashRowHash(value, digest), position);
        }
        first = false;
    }
    return true;
}

void AddUniqueRowReport(CUniqueRowReport &into, const CUniqueRowReport &more)
{
    into.copies += more.copies;
    // The counts add in full, while listed items are appended only up to the caps, with no merging
    // of clashes of the same value.
    for (int64_t p : more.copyPositions)
        if (into.copyPositions.size() < kMaxReportedPositions)
            into.copyPositions.push_back(p);
    into.clashValues += more.clashValues;
    for (const CKeyClash &clash : more.clashes)
        if (into.clashes.size() < kMaxReportedClashes)
            into.clashes.push_back(clash);
}
