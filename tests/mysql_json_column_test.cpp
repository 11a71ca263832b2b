// JSON columns of MySQL 5.7 tables: their binary values are shown and saved as JSON text,
// and the column is recreated as json. The table files are real: the test server writes a
// MyISAM table whose LONGBLOB columns hold binary JSON, and its .frm is then given what
// MySQL 5.7 writes for a JSON column (field type 245, a 5.7 server version). The oracle is
// the test server itself: its type_mysql_json plugin converts a copy of the same files to
// JSON text (ALTER TABLE ... FORCE). Every header state is read: a usable .MYI (the dynamic
// row decoder), one made unusable by a deleted row and a missing one (the decoder by
// definition), with a value longer than a row read whole (the long-value path).
#include "support/both_ways_save.h"
#include "support/file_bytes.h"
#include "support/mysql_json_builder.h"
#include "support/qstring_printer.h"
#include "support/row_capture.h"
#include "support/server_databases_fixture.h"
#include "support/source_tables.h"
#include "support/test_env.h"
#include "tablefiles/definition/table_definition.h"
#include "tablefiles/preview/record_retrieval.h"
#include "tablefiles/run_state.h"
#include "tablefiles/values/mysql_json_text.h"

#include <QFile>

#include <optional>
#include <tuple>

#include <gtest/gtest.h>

namespace {

const char *const kSrc = "mj_src";
const char *const kOracle = "mj_oracle";
const char *const kScript = "mj_script";
const char *const kServer = "mj_server";

// The .frm the server wrote, made MySQL 5.7's: every LONGBLOB field becomes a JSON field
// (type 245, stored as a LONGBLOB is) and the server version says 5.7.44.
QByteArray AsMySql57JsonFrm(const QByteArray &frm)
{
    QByteArray out = frm;
    const auto *b = reinterpret_cast<const unsigned char *>(frm.constData());
    auto le16 = [&](qsizetype at) { return int(b[at] | (b[at + 1] << 8)); };
    const qsizetype formEntry = 64 + le16(4);
    const qsizetype info = qsizetype(b[formEntry] | (b[formEntry + 1] << 8) | (b[formEntry + 2] << 16));
    const int fields = le16(info + 258);
    const qsizetype records = info + 288 + le16(info + 260);
    for (int i = 0; i < fields; ++i) {
        if (uchar(out[records + 17 * i + 13]) == 251)
            out[records + 17 * i + 13] = char(245);
    }
    const quint32 version = 50744;
    for (int i = 0; i < 4; ++i)
        out[51 + i] = char((version >> (8 * i)) & 0xFF);
    return out;
}

QString Hex(const CJsonBin &value)
{
    const std::string doc = value.Document();
    return "X'" + QString::fromLatin1(QByteArray(doc.data(), qsizetype(doc.size())).toHex()) + "'";
}

// A document longer than a row the decoders read whole (1 MiB): 70,000 strings.
CJsonBin LongDocument()
{
    std::vector<CJsonBin> strings;
    for (int i = 0; i < 70000; ++i)
        strings.push_back(jbin::String("element number " + std::to_string(i)));
    return jbin::Array(strings, true);
}

// Rows of id, j (nullable) and k (NOT NULL), every one of which the oracle converts.
std::vector<std::tuple<int, std::optional<CJsonBin>, CJsonBin>> SoundRows()
{
    using namespace jbin;
    return {
        {1, Object({{"a", Int16(1)}, {"b", Array({Bool(true), Null()})}}), Int16(5)},
        {2,
         Object({{"small", Array({Object({{"x", Array({}, true)}})})},
                 {"large", Array({Object({{"y", Int32(-70000)}}, true), Uint32(70000)}, true)},
                 {"empty", Object({})}},
                true),
         Array({})},
        {3,
         Array({Int16(-32768), Uint16(65535), Int32(-70000), Uint32(4000000000u), Int64(-9000000000000000000),
                Uint64(18446744073709551615ull), Double(3.25), Double(-1.5e-7), Double(1e300), Double(2.0),
                Bool(false)}),
         String("plain")},
        {4, Array({String("quote\" back\\slash /"), String("tab\tnl\ncr\r"), String("caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"),
                   String("")}),
         Object({})},
        {5,
         Array({Date(2015, 1, 15), Datetime(2015, 1, 15, 23, 24, 25, 100), Datetime(2038, 1, 19, 3, 14, 7, 0, 7),
                Time(false, 12, 34, 56, 500000), Time(true, 838, 59, 59, 0)}),
         Decimal(5, 2, "-12.50")},
        // DECIMALs at the top only: the oracle's plugin loses what comes before a DECIMAL in
        // an array or object (it writes the number over the text made so far).
        {6, Decimal(20, 10, "1234567890.0123456789"), Opaque(15, "abc")},
        {7, std::nullopt, Null()},
        {8, LongDocument(), Bool(true)},
        {9, String("top"), Double(0.5)},
        {10, Decimal(2, 2, "0.05"), Decimal(10, 0, "1000000005")},
    };
}

enum class HeaderState { Usable, DeletedRow, MyiMissing };

} // namespace

class MySqlJsonColumn : public CServerDatabasesTest
{
protected:
    MySqlJsonColumn() : CServerDatabasesTest({kSrc, kOracle, kScript, kServer}) {}

    void PrepareServer() override
    {
        QString error;
        ASSERT_TRUE(server.Exec("INSTALL PLUGIN IF NOT EXISTS MYSQL_JSON SONAME 'type_mysql_json';", QString(), &error))
            << error.toStdString();
    }

    // Makes table `name` in kSrc from rows (j, k as given bytes), deletes row deleteId (when
    // not 0), and makes its files MySQL 5.7's. The oracle gets a copy converted by the server.
    void MakeTable(const QString &name, const QStringList &values, int deleteId, bool withOracle)
    {
        ASSERT_TRUE(RecreateDatabase(server, kSrc));
        QString sql = "CREATE TABLE `" + name + "` (id INT NOT NULL, j LONGBLOB, k LONGBLOB NOT NULL) ENGINE=MyISAM;";
        for (const QString &v : values)
            sql += "INSERT INTO `" + name + "` VALUES (" + v + ");";
        if (deleteId)
            sql += QString("DELETE FROM `%1` WHERE id = %2;").arg(name).arg(deleteId);
        QString error;
        ASSERT_TRUE(server.Exec(sql, kSrc, &error)) << error.toStdString();
        ASSERT_TRUE(FlushSourceTables(server, kSrc));
        const QString folder = server.dataDir + "/" + kSrc;
        const QByteArray frm = ReadFileBytes(folder + "/" + name + ".frm");
        ASSERT_FALSE(frm.isEmpty());
        ASSERT_TRUE(WriteFileBytes(folder + "/" + name + ".frm", AsMySql57JsonFrm(frm)));
        if (withOracle) {
            ASSERT_TRUE(RecreateDatabase(server, kOracle));
            for (const char *ext : {".frm", ".MYD", ".MYI"})
                ASSERT_TRUE(CopyFileReplacing(folder + "/" + name + ext, server.dataDir + "/" + kOracle + "/" + name + ext));
            ASSERT_TRUE(server.Exec("FLUSH TABLES; ALTER TABLE `" + name + "` FORCE;", kOracle, &error))
                << error.toStdString();
        }
        ASSERT_TRUE(server.Exec("FLUSH TABLES;", kSrc, &error)) << error.toStdString();
    }

    // The folder the program reads the table from in a header state.
    QString SourceFolder(const QString &name, HeaderState state)
    {
        const QString folder = server.dataDir + "/" + kSrc;
        if (state != HeaderState::MyiMissing)
            return folder;
        for (const char *ext : {".frm", ".MYD"})
            EXPECT_TRUE(CopyFileReplacing(folder + "/" + name + ext, copies.path() + "/" + name + ext));
        return copies.path();
    }

    // The preview's rows of the table.
    std::vector<CapturedRow> Preview(const QString &folder, const QString &name)
    {
        CTableDefinition list;
        EXPECT_EQ(list.LoadTableDefinition(folder + "/" + name + ".MYI"), 0);
        CCapturePane pane(list);
        g_bRetrieving = 1;
        RetrieveTableRecords(pane, folder + "/" + name + ".MYI");
        g_bRetrieving = 0;
        EXPECT_TRUE(pane.sink.abandoned.empty());
        return pane.sink.rows;
    }

    void CheckEveryPath(HeaderState state)
    {
        QStringList values;
        for (const auto &[id, j, k] : SoundRows())
            values << QString("%1,%2,%3").arg(id).arg(j ? Hex(*j) : QString("NULL")).arg(Hex(k));
        ASSERT_NO_FATAL_FAILURE(MakeTable("docs", values, state == HeaderState::DeletedRow ? 6 : 0, true));
        const QString folder = SourceFolder("docs", state);
        ASSERT_NO_FATAL_FAILURE(SaveTablesBothWays(server, folder, folder, {"docs"}, out.path(), kScript, kServer));

        const QString rowCount = "SELECT COUNT(*) FROM docs";
        const QStringList want = server.Query(rowCount, kOracle);
        ASSERT_EQ(want, QStringList{state == HeaderState::DeletedRow ? "9" : "10"});
        for (const char *db : {kScript, kServer}) {
            SCOPED_TRACE(db);
            EXPECT_EQ(server.Query(rowCount, db), want);
            // Every value the same document as the server's own conversion: NULL for NULL.
            const QString differing =
                QString("SELECT o.id, o.j, s.j, o.k, s.k FROM %1.docs o LEFT JOIN %2.docs s ON s.id = o.id WHERE s.id IS NULL OR NOT "
                        "((o.j IS NULL AND s.j IS NULL) OR JSON_EQUALS(o.j, s.j) <=> 1) OR NOT (JSON_EQUALS(o.k, s.k) "
                        "<=> 1) ORDER BY o.id")
                    .arg(kOracle, db);
            QString error;
            EXPECT_EQ(server.Query(differing, QString(), &error), QStringList()) << error.toStdString();
            // The column is json: MariaDB's LONGTEXT that takes valid JSON only.
            const QString create = server.Query("SHOW CREATE TABLE docs", db).join(' ');
            EXPECT_TRUE(create.contains("`j` longtext CHARACTER SET utf8mb4 COLLATE utf8mb4_bin DEFAULT NULL CHECK "
                                        "(json_valid(`j`))"))
                << create.toStdString();
            EXPECT_TRUE(create.contains("`k` longtext CHARACTER SET utf8mb4 COLLATE utf8mb4_bin NOT NULL CHECK "
                                        "(json_valid(`k`))"))
                << create.toStdString();
        }

        // The preview shows each document's text (its first 64 KB), NULL for NULL.
        const std::vector<CapturedRow> rows = Preview(folder, "docs");
        const std::vector<std::vector<ServerCell>> saved =
            ServerRowsHex(server, kScript, {"j", "k"}, "FROM docs ORDER BY id");
        ASSERT_EQ(rows.size(), saved.size());
        for (size_t r = 0; r < rows.size(); ++r) {
            SCOPED_TRACE(r);
            ASSERT_EQ(rows[r].cells.size(), 3u);
            for (int c = 0; c < 2; ++c) {
                const CapturedCell &cell = rows[r].cells[size_t(c) + 1];
                const ServerCell &want = saved[r][size_t(c)];
                EXPECT_EQ(cell.isNull, want.isNull);
                if (!want.isNull) {
                    EXPECT_EQ(QByteArray::fromStdString(cell.shown), want.bytes.left(65536));
                }
            }
        }
    }

    ScopedTempDir out, copies;
};

TEST_F(MySqlJsonColumn, HeaderUsable)
{
    REQUIRE_SERVER();
    CheckEveryPath(HeaderState::Usable);
}

TEST_F(MySqlJsonColumn, HeaderUnusableByADeletedRow)
{
    REQUIRE_SERVER();
    CheckEveryPath(HeaderState::DeletedRow);
}

TEST_F(MySqlJsonColumn, IndexFileMissing)
{
    REQUIRE_SERVER();
    CheckEveryPath(HeaderState::MyiMissing);
}

// Values the oracle cannot convert. A damaged value (offsets past its end, nesting beyond
// MySQL's depth) is NULL in a nullable column and JSON null in a NOT NULL one, which refuses
// NULL: its row and the rows after it load whole. A value without bytes is JSON null, as
// MySQL reads it; control characters in a string are escaped.
TEST_F(MySqlJsonColumn, DamagedValuesKeepTheirRows)
{
    REQUIRE_SERVER();
    CJsonBin deep = jbin::Int16(1);
    for (int i = 0; i <= kMySqlJsonMaxDepth; ++i)
        deep = jbin::Array({deep});
    const QString damaged = "X'0205000100'";
    const QStringList values{
        "1," + damaged + "," + damaged,
        "2,'',''",
        "3," + Hex(jbin::String(std::string("a\x01" "b\x1f", 4))) + "," + Hex(jbin::Int16(3)),
        "4," + Hex(deep) + "," + Hex(jbin::Object({{"x", jbin::Int16(1)}})),
        "5," + Hex(jbin::Array({jbin::Int16(1)})) + "," + Hex(jbin::Bool(true)),
    };
    const QStringList want{
        "1\tNULL\tnull",
        "2\tnull\tnull",
        "3\t\"a\\\\u0001b\\\\u001f\"\t3",
        "4\tNULL\t{\"x\": 1}",
        "5\t[1]\ttrue",
    };
    for (HeaderState state : {HeaderState::Usable, HeaderState::MyiMissing}) {
        SCOPED_TRACE(state == HeaderState::Usable ? "usable" : "no .MYI");
        ASSERT_NO_FATAL_FAILURE(MakeTable("bad", values, 0, false));
        const QString folder = SourceFolder("bad", state);
        ASSERT_NO_FATAL_FAILURE(SaveTablesBothWays(server, folder, folder, {"bad"}, out.path(), kScript, kServer));
        for (const char *db : {kScript, kServer}) {
            SCOPED_TRACE(db);
            EXPECT_EQ(server.Query("SELECT id, j, k FROM bad ORDER BY id", db), want);
        }
        const std::vector<CapturedRow> rows = Preview(folder, "bad");
        ASSERT_EQ(rows.size(), 5u);
        EXPECT_TRUE(rows[0].cells[1].isNull);
        EXPECT_EQ(rows[0].cells[1].shown, "NULL");
        EXPECT_EQ(rows[0].cells[2].shown, "null");
        EXPECT_EQ(rows[4].cells[1].shown, "[1]");
    }
}
