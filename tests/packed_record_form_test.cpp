// A packed record is in the one form MyISAM's packing gives its values. Damage that leaves a
// record the right length but out of that form (a number zeroed where the packing leaves a
// zero out, a CHAR whose end became spaces where the packing cuts end spaces) leaves bytes
// the server never wrote: that row is dropped, as the repair drops it, and the rows around
// it are read. (Sound tables of every packed form are read whole by the other tests.)
#include "support/file_bytes.h"
#include "support/qstring_printer.h"
#include "support/row_capture.h"
#include "support/server_databases_fixture.h"
#include "support/source_tables.h"
#include "support/test_env.h"

#include <QTemporaryDir>

namespace {

const char *const kSrc = "prf_src";

} // namespace

class PackedRecordForm : public CServerDatabasesTest
{
protected:
    PackedRecordForm() : CServerDatabasesTest({kSrc}) {}
};

TEST_F(PackedRecordForm, RowOutOfThePackingsFormIsDropped)
{
    REQUIRE_SERVER();
    QTemporaryDir frmDir, damaged;
    ASSERT_TRUE(frmDir.isValid() && damaged.isValid());
    // Row 17's CHAR is one byte short of its width: stored in full, as cutting its one end
    // space would save nothing.
    const std::vector<CSourceTableSpec> tables = {
        {"pf",
         {"id INT NOT NULL", "v VARCHAR(30)", "n INT", "c CHAR(20)", "PRIMARY KEY (id)"},
         "",
         {"INSERT INTO pf SELECT seq, CONCAT('value-', LPAD(seq, 5, '0')), seq * 3, "
          "IF(seq = 17, 'abcdefghijklmnopqrs', CONCAT('c', seq)) FROM seq_1_to_40"}}};
    ASSERT_TRUE(MakeSourceTables(server, kSrc, tables, frmDir.path()));
    const QString folder = server.dataDir + "/" + kSrc;
    for (const char *ext : {".frm", ".MYI"})
        ASSERT_TRUE(CopyFileReplacing(folder + "/pf" + ext, damaged.path() + "/pf" + ext));
    const QByteArray sound = ReadFileBytes(folder + "/pf.MYD");
    const qsizetype text = sound.indexOf("value-00017");
    const qsizetype chars = sound.indexOf("abcdefghijklmnopqrs");
    ASSERT_GE(text, 0);
    ASSERT_GE(chars, 0);
    struct Case
    {
        const char *what;
        qsizetype at; // the first byte changed
        QByteArray bytes;
    };
    // n follows the VARCHAR's 11 bytes; the CHAR's last letter is its 19th byte.
    for (const Case &c : {Case{"a number zeroed in full", text + 11, QByteArray(4, '\0')},
                          Case{"a CHAR ending in spaces in full", chars + 18, QByteArray(" ")}}) {
        SCOPED_TRACE(c.what);
        QByteArray bytes = sound;
        bytes.replace(c.at, c.bytes.size(), c.bytes);
        ASSERT_EQ(bytes.size(), sound.size());
        ASSERT_TRUE(WriteFileBytes(damaged.path() + "/pf.MYD", bytes));
        EXPECT_EQ(IdsInOrder(PreviewTableSink(folder + "/pf.MYI", damaged.path() + "/pf.MYI").rows),
                  server.Query("SELECT id FROM pf WHERE id <> 17 ORDER BY id", kSrc));
    }
}
