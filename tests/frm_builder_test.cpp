// The classic .frm files the test builder writes are files the real server opens with the
// data files it wrote itself, and they follow the layout of the real classic files.
#include "support/frm_builder.h"
#include "support/test_env.h"

#include <QDir>
#include <QDirIterator>

namespace {

// Every server table is created in this one database; IF NOT EXISTS lets the test run again on a
// server that already has it.
const QString kDb = QStringLiteral("frm_builder");

// One case for the server test: the column and key clauses handed to the builder, the VALUES list
// inserted afterwards, and extra table options, which are empty unless a case sets them (the utf
// case sets a charset).
struct ServerTable
{
    QString name;
    QStringList columns;
    QString rows; // VALUES list
    QString options = QString();
};

// Gives count copies of pattern with %1 set to the index, so Repeat(3, "k%1 INT") yields "k0 INT",
// "k1 INT" and "k2 INT"; a count of zero or less gives an empty list.
QStringList Repeat(int count, const QString &pattern)
{
    QStringList out;
    for (int i = 0; i < count; ++i)
        out << pattern.arg(i);
    return out;
}

} // namespace

TEST(FrmBuilder, ServerOpensClassicFileWithItsOwnDataFiles)
{
    REQUIRE_SERVER();
    const TestServer server = TestServer::FromEnvironment();
    QString error;
    ASSERT_TRUE(server.Exec(QStringLiteral("CREATE DATABASE IF NOT EXISTS ") + kDb, QString(), &error)) << error.toStdString();
    // In keys12, Repeat(11, "KEY (k%1)") yields KEY (k0) to KEY (k10), and replaceInStrings turns
    // KEY (k0) into KEY (k11). With PRIMARY KEY (k0) that makes 12 keys over k0 to k11, and k12
    // has no key.
    const std::vector<ServerTable> tables = {
        {QStringLiteral("ints"),
         {QStringLiteral("id INT NOT NULL"), QStringLiteral("a TINYINT"), QStringLiteral("b SMALLINT UNSIGNED NOT NULL"),
          QStringLiteral("c MEDIUMINT"), QStringLiteral("d BIGINT UNSIGNED"), QStringLiteral("PRIMARY KEY (id)")},
         QStringLiteral("(1,-5,65535,-8000000,18446744073709551615),(2,NULL,0,NULL,NULL)")},
        {QStringLiteral("mixed"),
         {QStringLiteral("f FLOAT"), QStringLiteral("g DOUBLE NOT NULL"), QStringLiteral("h DECIMAL(10,2)"),
          QStringLiteral("i DECIMAL(12,0) UNSIGNED NOT NULL"), QStringLiteral("dt DATE"), QStringLiteral("tm TIME"),
          QStringLiteral("dtm DATETIME"), QStringLiteral("ts TIMESTAMP NULL"), QStringLiteral("y YEAR"),
          QStringLiteral("c CHAR(10)"), QStringLiteral("e ENUM('a','b','c')"), QStringLiteral("s SET('x','y')")},
         QStringLiteral("(1.5,2.25,12345678.91,123,'2020-01-02','10:11:12','2021-03-04 05:06:07','2022-01-01 00:00:00',1999,'abc','b','x,y')")},
        {QStringLiteral("dyn"),
         {QStringLiteral("k INT NOT NULL AUTO_INCREMENT"), QStringLiteral("v VARCHAR(300)"), QStringLiteral("w VARCHAR(20) NOT NULL"),
          QStringLiteral("tt TINYTEXT"), QStringLiteral("t TEXT"), QStringLiteral("mt MEDIUMTEXT"), QStringLiteral("lt LONGTEXT"),
          QStringLiteral("b BLOB"), QStringLiteral("PRIMARY KEY (k, w)")},
         QStringLiteral("(NULL,REPEAT('v',300),'w','tt','t','mt','lt','b'),(NULL,NULL,'',NULL,NULL,NULL,NULL,NULL)")},
        // utf8 columns, three bytes a character.
        {QStringLiteral("utf"),
         {QStringLiteral("id INT NOT NULL"), QStringLiteral("c CHAR(10)"), QStringLiteral("v VARCHAR(100)"),
          QStringLiteral("PRIMARY KEY (id)")},
         QStringLiteral("(1,'abc','xyz')"), QStringLiteral("DEFAULT CHARSET=utf8mb3")},
        // Many keys: the form information goes to 12288.
        {QStringLiteral("keys12"),
         Repeat(13, QStringLiteral("k%1 INT NOT NULL")) + QStringList{QStringLiteral("PRIMARY KEY (k0)")} +
             Repeat(11, QStringLiteral("KEY (k%1)")).replaceInStrings(QStringLiteral("(k0)"), QStringLiteral("(k11)")),
         QStringLiteral("(0,1,2,3,4,5,6,7,8,9,10,11,12)")},
        // A wide row: the default record runs past 8448.
        {QStringLiteral("widerow"), Repeat(20, QStringLiteral("w%1 CHAR(255)")),
         QStringLiteral("(") + Repeat(20, QStringLiteral("'w%1'")).join(QLatin1Char(',')) + QStringLiteral(")")},
        // Three screens of fields.
        {QStringLiteral("screens"), Repeat(45, QStringLiteral("s%1 SMALLINT")),
         QStringLiteral("(") + Repeat(45, QStringLiteral("%1")).join(QLatin1Char(',')) + QStringLiteral(")")},
    };
    for (const ServerTable &t : tables) {
        SCOPED_TRACE(t.name.toStdString());
        // This is the server's own .frm. The builder writes its classic image beside it with a
        // .classic suffix, so the server keeps working from its own definition until the swap.
        const QString frm = server.dataDir + QLatin1Char('/') + kDb + QLatin1Char('/') + t.name + QStringLiteral(".frm");
        ASSERT_TRUE(
            BuildClassicFrmFromColumns(server, kDb, t.name, t.columns, frm + QStringLiteral(".classic"), &error, t.options))
            << error.toStdString();
        // The rows go in only after the builder has run, so the data files the classic file must
        // later match are ones the server wrote itself.
        ASSERT_TRUE(server.Exec(QStringLiteral("INSERT INTO %1 VALUES %2;").arg(t.name, t.rows), kDb, &error)) << error.toStdString();
        // Raw output and the information_schema rows are taken before the swap so they can be
        // compared after it.
        const QByteArray before = server.QueryRaw(QStringLiteral("SELECT * FROM %1;").arg(t.name), kDb, &error);
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        const QStringList colsBefore = server.Query(QStringLiteral("SELECT COLUMN_NAME, COLUMN_TYPE, IS_NULLABLE, COLUMN_KEY FROM information_schema.COLUMNS WHERE TABLE_SCHEMA='%1' AND TABLE_NAME='%2' ORDER BY ORDINAL_POSITION;").arg(kDb, t.name));
        // The flush closes the table before its .frm is replaced underneath the server. The second
        // flush makes the next query reopen the table from the classic file.
        ASSERT_TRUE(server.Exec(QStringLiteral("FLUSH TABLES;"), kDb, &error));
        // The file is removed first because QFile::rename does not overwrite an existing target.
        ASSERT_TRUE(QFile::remove(frm));
        ASSERT_TRUE(QFile::rename(frm + QStringLiteral(".classic"), frm));
        ASSERT_TRUE(server.Exec(QStringLiteral("FLUSH TABLES;"), kDb, &error));
        const QByteArray after = server.QueryRaw(QStringLiteral("SELECT * FROM %1;").arg(t.name), kDb, &error);
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        EXPECT_EQ(after, before);
        const QStringList colsAfter = server.Query(QStringLiteral("SELECT COLUMN_NAME, COLUMN_TYPE, IS_NULLABLE, COLUMN_KEY FROM information_schema.COLUMNS WHERE TABLE_SCHEMA='%1' AND TABLE_NAME='%2' ORDER BY ORDINAL_POSITION;").arg(kDb, t.name));
        EXPECT_EQ(colsAfter, colsBefore);
        const QStringList check = server.Query(QStringLiteral("CHECK TABLE %1;").arg(t.name), kDb);
        // The last row of the CHECK TABLE result must end with OK; an empty result fails too.
        EXPECT_TRUE(!check.isEmpty() && check.last().endsWith(QStringLiteral("OK"))) << check.join(QLatin1Char('\n')).toStdString();
    }
}

// Rebuilding a real classic file (MySQL 4.1 to 5.7) gives the same bytes: key section,
// default record, form information, screens, field records, names and value lists. Only
// the version the header claims and the extra segment after the default record (format
// notes of later versions) may differ.
TEST(FrmBuilder, RebuildsRealClassicFilesByteForByte)
{
    // The test is skipped unless the fixture files are available.
    REQUIRE_FIXTURES();
    int compared = 0;
    QDirIterator it(FixturesDir(), {QStringLiteral("*.frm")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QByteArray real = ReadFileBytes(path);
        if (real.startsWith("TYPE=VIEW") || uint8_t(real[2]) < 9) // views; 4.0 files use another record size
            continue;
        SCOPED_TRACE(path.toStdString());
        QByteArray rebuilt;
        QString error;
        ASSERT_TRUE(ConvertFrmToClassic(real, &rebuilt, &error)) << error.toStdString();
        // Equal sizes keep the offset loop below inside both arrays.
        ASSERT_EQ(rebuilt.size(), real.size());
        ClassicFrmLayout layout;
        ASSERT_TRUE(DescribeClassicFrm(rebuilt, &layout));
        // Both header fields are little-endian 16-bit values. The extra segment starts at 4096 +
        // key buffer + record length; for example, a key buffer of 512 and a record length of 100
        // put it at 4708.
        const int keyBuff = uint8_t(real[14]) | (uint8_t(real[15]) << 8);
        const int recLength = uint8_t(real[16]) | (uint8_t(real[17]) << 8);
        const int extraStart = 4096 + keyBuff + recLength;
        for (int i = 0; i < extraStart; ++i) {
            // Offsets 33 and 51 to 58 are left out; every other byte before the extra segment must
            // match.
            if (i == 33 || (i >= 51 && i <= 58))
                continue;
            ASSERT_EQ(uint8_t(rebuilt[i]), uint8_t(real[i])) << "offset " << i;
        }
        // Everything from the form information to the end must match whole, so the extra segment
        // is the only stretch that goes unchecked.
        EXPECT_EQ(rebuilt.mid(layout.formInfo), real.mid(layout.formInfo));
        ++compared;
    }
    // At least 15 files must actually be compared, so a missing or mostly skipped fixture set
    // fails instead of passing with nothing checked.
    EXPECT_GE(compared, 15);
}
