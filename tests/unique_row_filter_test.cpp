// The filter of rows that break a unique key, fed rows as a decoder hands them on: which
// rows it leaves out, what it reports, rows whose key holds NULL, and its bound on memory.
#include "support/qstring_printer.h"
#include "tablefiles/walk/unique_row_filter.h"
#include "tablefiles/walk/unique_row_text.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// Columns id, u, v; PRIMARY on id, UNIQUE u on u.
CUniqueKeyParts TwoKeys()
{
    CUniqueKeyParts parts;
    parts.names = {"PRIMARY", "u"};
    parts.partStart = {0, 1, 2};
    parts.byColumn = {{CUniqueKeyParts::Part{0, 0, 0}}, {CUniqueKeyParts::Part{1, 0, 0}}, {}};
    return parts;
}

using Row = std::vector<std::optional<std::string>>; // nullopt: NULL

CRowDigest Digest(const CUniqueKeyParts &parts, const Row &row)
{
    CRowDigestBuilder builder(parts);
    builder.Begin();
    for (const auto &cell : row) {
        if (cell)
            builder.Value(*cell);
        else
            builder.Null();
    }
    return builder.Finish();
}

} // namespace

TEST(UniqueRowFilter, CopiesAreLeftOutAndSharedValuesReported)
{
    struct Case
    {
        const char *what;
        std::vector<Row> rows;
        std::vector<bool> admitted;
        QStringList log;
    };
    const Case cases[] = {
        {"an exact copy of an earlier row",
         {{"1", "x", "a"}, {"2", "y", "b"}, {"1", "x", "a"}},
         {true, true, false},
         {"t : 1 row is an exact copy of an earlier row with the same unique key, left by damage; each was saved "
          "once. The copies are at data-file positions 200"}},
        // Both keys of the second row repeat the first's: two values, one line each; the
        // third row is a copy of the second, which was kept.
        {"a row sharing both keys' values, then its copy",
         {{"1", "x", "a"}, {"1", "x", "b"}, {"1", "x", "b"}},
         {true, true, false},
         {"t : 1 row is an exact copy of an earlier row with the same unique key, left by damage; each was saved "
          "once. The copies are at data-file positions 200",
          "t : key `PRIMARY` holds the value ('1') in 2 rows that differ elsewhere, at data-file positions 0, 100; all "
          "were saved, and the server will refuse the key",
          "t : key `u` holds the value ('x') in 2 rows that differ elsewhere, at data-file positions 0, 100; all were "
          "saved, and the server will refuse the key"}},
        // A NULL lets a unique value repeat: rows whose every key holds NULL are all kept.
        {"rows whose keys hold NULL",
         {{std::nullopt, std::nullopt, "a"}, {std::nullopt, std::nullopt, "a"}, {"3", std::nullopt, "a"}},
         {true, true, true},
         {}},
        // A value the key holds in bytes no text shows is given in hex.
        {"a value that is not printable",
         {{"1", std::string("\x01\xff", 2), "a"}, {"2", std::string("\x01\xff", 2), "b"}},
         {true, true},
         {"t : key `u` holds the value (X'01FF') in 2 rows that differ elsewhere, at data-file positions 0, 100; all "
          "were saved, and the server will refuse the key"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        CUniqueRowFilter filter(TwoKeys());
        std::vector<bool> admitted;
        for (size_t i = 0; i < c.rows.size(); ++i)
            admitted.push_back(filter.Admit(Digest(filter.Parts(), c.rows[i]), int64_t(i) * 100));
        EXPECT_EQ(admitted, c.admitted);
        EXPECT_EQ(UniqueRowLines("t", filter.Report()), c.log);
        EXPECT_EQ(filter.Report().Any(), !c.log.isEmpty());
    }
}

// Past its bound the filter remembers no more key values: a copy of a row it remembers is
// still left out, a copy of one it could not remember is kept (never a row lost).
TEST(UniqueRowFilter, MemoryIsBounded)
{
    CUniqueKeyParts parts;
    parts.names = {"PRIMARY"};
    parts.partStart = {0, 1};
    parts.byColumn = {{CUniqueKeyParts::Part{0, 0, 0}}};
    CUniqueRowFilter filter(parts);
    filter.Reserve(kMaxUniqueEntries * 4);
    const int64_t rows = kMaxUniqueEntries + 100;
    for (int64_t i = 0; i < rows; ++i)
        ASSERT_TRUE(filter.Admit(Digest(filter.Parts(), {std::to_string(i)}), i));
    EXPECT_FALSE(filter.Admit(Digest(filter.Parts(), {"5"}), rows));
    EXPECT_TRUE(filter.Admit(Digest(filter.Parts(), {std::to_string(rows - 1)}), rows + 1));
    EXPECT_EQ(filter.Report().copies, 1);
}
