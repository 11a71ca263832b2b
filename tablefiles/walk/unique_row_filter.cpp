#include "tablefiles/walk/unique_row_filter.h"

#include <utility>

namespace {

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
    return (value * 0x94D049BB133111EBULL) ^ digest.row[0] ^ (digest.row[1] << 1);
}

} // namespace

CUniqueRowFilter::CUniqueRowFilter(CUniqueKeyParts parts) : m_parts(std::move(parts)) {}

CUniqueRowFilter::Slot *CUniqueRowFilter::Find(uint64_t key)
{
    if (m_slots.empty())
        return nullptr;
    const size_t mask = m_slots.size() - 1;
    for (size_t i = static_cast<size_t>(key) & mask;; i = (i + 1) & mask) {
        if (m_slots[i].key == key)
            return &m_slots[i];
        if (m_slots[i].key == 0)
            return nullptr;
    }
}

void CUniqueRowFilter::Insert(uint64_t key, uint64_t row, int64_t position)
{
    if (m_nEntries >= kMaxUniqueEntries)
        return;
    if (static_cast<size_t>(m_nEntries + 1) * 2 > m_slots.size()) {
        std::vector<Slot> old(std::max<size_t>(1024, m_slots.size() * 2));
        old.swap(m_slots);
        const size_t mask = m_slots.size() - 1;
        for (const Slot &s : old) {
            if (s.key == 0)
                continue;
            size_t i = static_cast<size_t>(s.key) & mask;
            while (m_slots[i].key != 0)
                i = (i + 1) & mask;
            m_slots[i] = s;
        }
    }
    const size_t mask = m_slots.size() - 1;
    size_t i = static_cast<size_t>(key) & mask;
    while (m_slots[i].key != 0)
        i = (i + 1) & mask;
    m_slots[i] = Slot{key, row, position};
    ++m_nEntries;
}

void CUniqueRowFilter::NoteClash(int key, uint64_t value, const CRowDigest &digest, int64_t first,
                                 int64_t position)
{
    auto found = m_clashIndex.find(value);
    if (found == m_clashIndex.end()) {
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
    const int keys = static_cast<int>(m_parts.names.size());
    // The first key that holds the row tells a copy: a row equal in every column shares
    // every key's value.
    for (int k = 0; k < keys; ++k) {
        if (digest.keys[k] == 0)
            continue;
        const uint64_t value = UniqueSlotHash(digest.keys[k], k);
        const Slot *slot = Find(value);
        if (slot == nullptr)
            break;
        const bool copy = slot->row == digest.row[0] ||
                          m_clashRows.count(ClashRowHash(value, digest)) > 0;
        if (copy) {
            ++m_report.copies;
            if (m_report.copyPositions.size() < kMaxReportedPositions)
                m_report.copyPositions.push_back(position);
            return false;
        }
        break;
    }
    for (int k = 0; k < keys; ++k) {
        if (digest.keys[k] == 0)
            continue;
        const uint64_t value = UniqueSlotHash(digest.keys[k], k);
        if (const Slot *slot = Find(value)) {
            NoteClash(k, value, digest, slot->position, position);
            if (m_clashRows.size() < static_cast<size_t>(kMaxUniqueEntries))
                m_clashRows.emplace(ClashRowHash(value, digest), position);
            continue;
        }
        Insert(value, digest.row[0], position);
    }
    return true;
}

void AddUniqueRowReport(CUniqueRowReport &into, const CUniqueRowReport &more)
{
    into.copies += more.copies;
    for (int64_t p : more.copyPositions)
        if (into.copyPositions.size() < kMaxReportedPositions)
            into.copyPositions.push_back(p);
    into.clashValues += more.clashValues;
    for (const CKeyClash &clash : more.clashes)
        if (into.clashes.size() < kMaxReportedClashes)
            into.clashes.push_back(clash);
}
