// Both .frm readers on the files the test server itself writes (MariaDB packs the sections
// together and records their places in the header): every column, type code, length,
// nullability, key and value list must be what the server reports for the same table.
// Damage to the header's positions must end in a definition or in none, never a crash.
#include "platform/message_box.h"
#include "support/definition_columns.h"
#include "support/frm_server_check.h"
#include "support/server_databases_fixture.h"
#include "support/test_env.h"
#include "tablefiles/definition/frm_sections.h"
#include "tablefiles/definition/table_definition.h"
#include "tablefiles/folder/folder_scan.h"

#include <QFile>
#include <QRegularExpression>

namespace {

// Every table is created in this database, and FrmPath reads the .frm files from its folder under
// the server's data directory.
const QString kDb = QStringLiteral("frm_packed");

// One table for Create: the column and key clauses are joined with commas inside CREATE TABLE, and
// the options are appended after ENGINE=MyISAM.
struct TableSpec
{
    QString name;
    QStringList columns;
    // Appended as they stand, so an empty string adds nothing to the statement.
    QString options;
    // Created while the server writes MySQL 5.6 temporal codes (17-19).
    bool temporal56 = false;
};

// Single-quotes a value and doubles any quote inside it, so it's becomes 'it''s'; it is used to
// put the schema and table names into the information_schema query.
QString Quote(const QString &v)
{
    return QLatin1Char('\'') + QString(v).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

// The value lists of an enum('a','b') or set(...) column type.
QStringList ValuesOf(const QString &columnType)
{
    QStringList values;
    // Capture 1 is the text between a value's outer quotes, with doubled quotes allowed inside.
    // For enum('a','it''s') the matches are a and it''s, and the next line turns the second into
    // it's. The pattern is static, so it is compiled once.
    static const QRegularExpression value(QStringLiteral("'((?:[^']|'')*)'"));
    for (auto it = value.globalMatch(columnType); it.hasNext();)
        values << it.next().captured(1).replace(QStringLiteral("''"), QStringLiteral("'"));
    return values;
}

class FrmPacked : public CServerDatabasesTest
{
protected:
    // Runs before the tests, so the database exists for every Create.
    void PrepareServer() override { CreateDatabase(kDb); }

    // Drops and recreates the table, switching the global temporal format on only for temporal56
    // specs and restoring it afterwards. Any error is reported through ADD_FAILURE and makes it
    // return false.
    bool Create(const TableSpec &spec)
    {
        QString error;
        // The setting is read before any change so that it can be restored. The first row is "1"
        // when the setting is on.
        const QStringList previous = server.Query(QStringLiteral("SELECT @@GLOBAL.mysql56_temporal_format;"));
        // If the switch fails, Create returns before making the table, so no table is created in
        // the wrong format.
        if (spec.temporal56 && !server.Exec(QStringLiteral("SET GLOBAL mysql56_temporal_format=ON;"), QString(), &error)) {
            ADD_FAILURE() << error.toStdString();
            return false;
        }
        // The DROP lets a spec be created again in a later test and gives a fresh .frm each time.
        const bool made = server.Exec(
            QStringLiteral("DROP TABLE IF EXISTS `%1`; CREATE TABLE `%1` (%2) ENGINE=MyISAM %3;")
                .arg(spec.name, spec.columns.join(QStringLiteral(", ")), spec.options),
            kDb, &error);
        // The old setting is restored whether or not CREATE succeeded. Any value other than "1"
        // restores OFF.
        if (spec.temporal56)
            server.Exec(QStringLiteral("SET GLOBAL mysql56_temporal_format=%1;").arg(previous.value(0) == QStringLiteral("1") ? 1 : 0));
        if (!made)
            ADD_FAILURE() << spec.name.toStdString() << ": " << error.toStdString();
        return made;
    }

    // Path of the .frm as the server wrote it, for reading it in place.
    QString FrmPath(const QString &table) const
    {
        return server.dataDir + QLatin1Char('/') + kDb + QLatin1Char('/') + table + QStringLiteral(".frm");
    }

    // Everything the server reports that a definition carries: the columns (shared
    // check), the temporal and BIT lengths, the GEOMETRY and BIT codes, the value lists.
    void ExpectMatchesServer(const QString &table, const CTableDefinition &holder, const QString &keyString)
    {
        // Begins with the problems found by the shared column check and appends the length and
        // value-list problems below.
        QStringList problems = CompareDefinitionWithServer(server, kDb, table, holder, keyString);
        // Returns one tab-separated row per column in ordinal order. NULL precisions come back as
        // '', so each row still splits into four cells.
        const QStringList rows = server.Query(
            QStringLiteral("SELECT DATA_TYPE, COLUMN_TYPE, IFNULL(DATETIME_PRECISION,''), IFNULL(NUMERIC_PRECISION,'') "
                           "FROM information_schema.COLUMNS WHERE TABLE_SCHEMA=%1 AND TABLE_NAME=%2 "
                           "ORDER BY ORDINAL_POSITION;")
                .arg(Quote(kDb), Quote(table)));
        // The value lists form a chain in column order. The pointer advances only at an enum or
        // set column, so the Nth such column is compared with the Nth node.
        const CEnumValueList *list = holder.m_pEnumLists;
        auto col = holder.m_columns.begin();
        // Stops at whichever runs out first, the server's rows or the definition's columns; a
        // count mismatch is left to the shared check.
        for (int i = 0; i < rows.size() && col != holder.m_columns.end(); ++i, ++col) {
            const QStringList c = rows[i].split(QLatin1Char('\t'));
            const QString type = c.value(0);
            const int fraction = c.value(2).toInt();
            const QString where = QStringLiteral("column %1 (%2): ").arg(i + 1).arg(c.value(1));
            // A value of -1 means this type's length is not checked.
            int expectedLength = -1;
            // Temporal lengths are 19 for DATETIME or TIMESTAMP and 10 for TIME, plus fraction+1
            // when there is a fraction: DATETIME(6) gives 19+7=26 and TIME(3) gives 10+4=14. For
            // BIT the length is the numeric precision, so BIT(17) expects 17.
            if (type == QStringLiteral("datetime") || type == QStringLiteral("timestamp"))
                expectedLength = 19 + (fraction ? fraction + 1 : 0);
            else if (type == QStringLiteral("time"))
                expectedLength = 10 + (fraction ? fraction + 1 : 0);
            else if (type == QStringLiteral("bit"))
                expectedLength = c.value(3).toInt();
            if (expectedLength >= 0 && col->nLength != expectedLength)
                problems << where + QStringLiteral("length %1, expected %2").arg(col->nLength).arg(expectedLength);
            if (type == QStringLiteral("enum") || type == QStringLiteral("set")) {
                // With no node left, the list pointer stays null. Each later enum or set column
                // then adds its own "no value list" problem.
                if (!list) {
                    problems << where + QStringLiteral("no value list");
                    continue;
                }
                // The values are compared with those parsed from COLUMN_TYPE. On a mismatch the
                // definition's own values are reported.
                if (list->m_arrValues != ValuesOf(c.value(1)))
                    problems << where + QStringLiteral("values ") + list->m_arrValues.join(QLatin1Char(','));
                list = list->m_pNext;
            }
        }
        EXPECT_TRUE(problems.isEmpty()) << table.toStdString() << ":\n" << problems.join(QLatin1Char('\n')).toStdString();
    }
};

// Index 4 must stay strings_utf8mb4, because DamagedPositionsFallBackCleanly picks that spec by
// its position.
std::vector<TableSpec> Specs()
{
    QStringList many;
    // Builds 300 INT columns; those with i%3 == 0 (c0, c3, …) are NOT NULL. There is no key, and
    // with 300 entries the tolerant-reader comparison is skipped.
    for (int i = 0; i < 300; ++i)
        many << QStringLiteral("c%1 INT%2").arg(i).arg(i % 3 ? QString() : QStringLiteral(" NOT NULL"));
    QStringList wideChars;
    for (int i = 0; i < 40; ++i)
        wideChars << QStringLiteral("w%1 CHAR(255)").arg(i);
    wideChars << QStringLiteral("k INT NOT NULL") << QStringLiteral("UNIQUE KEY (k)");
    return {
        {QStringLiteral("ints"),
         {QStringLiteral("a TINYINT NOT NULL"), QStringLiteral("b TINYINT UNSIGNED"), QStringLiteral("c SMALLINT"),
          QStringLiteral("d SMALLINT UNSIGNED NOT NULL"), QStringLiteral("e MEDIUMINT UNSIGNED"), QStringLiteral("f INT"),
          QStringLiteral("g INT UNSIGNED NOT NULL"), QStringLiteral("h BIGINT"),
          QStringLiteral("i BIGINT UNSIGNED NOT NULL"), QStringLiteral("j INT(8) UNSIGNED ZEROFILL"),
          QStringLiteral("PRIMARY KEY (g)")},
         QString()},
        {QStringLiteral("numbers"),
         {QStringLiteral("f FLOAT NOT NULL"), QStringLiteral("g DOUBLE"), QStringLiteral("h DOUBLE(10,3) UNSIGNED"),
          QStringLiteral("a DECIMAL(10,2)"), QStringLiteral("b DECIMAL(10,0) NOT NULL"),
          QStringLiteral("c DECIMAL(65,30) UNSIGNED"), QStringLiteral("d DECIMAL(5,5)"),
          QStringLiteral("e DECIMAL(7,2) ZEROFILL"), QStringLiteral("i FLOAT(7,3)"),
          QStringLiteral("j DOUBLE(12,4) UNSIGNED"), QStringLiteral("PRIMARY KEY (b)")},
         QStringLiteral("DEFAULT CHARSET=latin1")},
        {QStringLiteral("temporal"),
         {QStringLiteral("a DATE"), QStringLiteral("b TIME NOT NULL"), QStringLiteral("c TIME(3)"),
          QStringLiteral("d DATETIME"), QStringLiteral("e DATETIME(6) NOT NULL"), QStringLiteral("f TIMESTAMP(3) NULL"),
          QStringLiteral("g TIMESTAMP NOT NULL DEFAULT '2000-01-01 00:00:00'"), QStringLiteral("h YEAR")},
         QString()},
        {QStringLiteral("temporal56"),
         {QStringLiteral("a TIME"), QStringLiteral("b TIME(3) NOT NULL"), QStringLiteral("c TIME(6)"),
          QStringLiteral("d DATETIME"), QStringLiteral("e DATETIME(3)"), QStringLiteral("f DATETIME(6) NOT NULL"),
          QStringLiteral("g TIMESTAMP NULL"), QStringLiteral("h TIMESTAMP(3) NULL"), QStringLiteral("i TIMESTAMP(6) NULL"),
          QStringLiteral("PRIMARY KEY (f, b)")},
         QString(), true},
        {QStringLiteral("strings_utf8mb4"),
         {QStringLiteral("a CHAR(10)"), QStringLiteral("b CHAR(255) NOT NULL"), QStringLiteral("c VARCHAR(20)"),
          QStringLiteral("d VARCHAR(300) NOT NULL"), QStringLiteral("e TEXT"), QStringLiteral("f MEDIUMBLOB"),
          QStringLiteral("g VARBINARY(40)"), QStringLiteral("h BINARY(3) NOT NULL"),
          QStringLiteral("i CHAR(4) CHARACTER SET latin1"), QStringLiteral("j ENUM('x','y','zz') NOT NULL"),
          QStringLiteral("k SET('p','q','r')"), QStringLiteral("l ENUM('x','y','zz')"),
          QStringLiteral("`first name` TINYTEXT"), QStringLiteral("PRIMARY KEY (h, d(20))"), QStringLiteral("KEY (c)")},
         QStringLiteral("DEFAULT CHARSET=utf8mb4")},
        {QStringLiteral("strings_latin1"),
         {QStringLiteral("id INT NOT NULL AUTO_INCREMENT"), QStringLiteral("a CHAR(10) NOT NULL"),
          QStringLiteral("b VARCHAR(255)"), QStringLiteral("c LONGTEXT"), QStringLiteral("d TINYBLOB"),
          QStringLiteral("e ENUM('N','Y') NOT NULL DEFAULT 'N'"), QStringLiteral("f SET('a','b')"),
          QStringLiteral("PRIMARY KEY (id)")},
         QStringLiteral("DEFAULT CHARSET=latin1")},
        {QStringLiteral("bits_geometry"),
         {QStringLiteral("a BIT(1)"), QStringLiteral("b BIT(17) NOT NULL"), QStringLiteral("c BIT(64)"),
          QStringLiteral("g GEOMETRY NOT NULL"), QStringLiteral("p POINT"), QStringLiteral("l LINESTRING"),
          QStringLiteral("id INT NOT NULL"), QStringLiteral("PRIMARY KEY (id)")},
         QString()},
        {QStringLiteral("many_columns"), many, QString()},
        // A default record of 40 KB puts the form information far from any fixed place;
        // the first key is not the primary key.
        {QStringLiteral("wide_record"), wideChars, QStringLiteral("DEFAULT CHARSET=utf8mb4")},
        {QStringLiteral("no_key"), {QStringLiteral("a INT"), QStringLiteral("b VARCHAR(5) NOT NULL")}, QString()},
    };
}

} // namespace

// The server's own files, read where it wrote them.
TEST_F(FrmPacked, ServerFilesMatchWhatTheServerReports)
{
    CScriptedMessageBoxes boxes;
    for (const TableSpec &spec : Specs()) {
        SCOPED_TRACE(spec.name.toStdString());
        ASSERT_TRUE(Create(spec));
        const QString frm = FrmPath(spec.name);
        QFile file(frm);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // Finds the section positions in the raw bytes. The server's own files must be packed,
        // with the form information inside the file.
        const FrmSections sections =
            LocateFrmSections(reinterpret_cast<const unsigned char *>(bytes.constData()), bytes.size());
        EXPECT_TRUE(sections.packed);
        EXPECT_LT(sections.formInfo, bytes.size());

        CTableDefinition holder;
        // Loads through the path with ".MYI" in place of the last four characters, ".frm".
        ASSERT_EQ(holder.LoadTableDefinition(frm.left(frm.size() - 4) + QStringLiteral(".MYI")), 0);
        // This key string feeds the shared check and is the expected value for the folder scan's
        // reader.
        const QString keyString = holder.ReadPrimaryKeyFields(frm);
        ExpectMatchesServer(spec.name, holder, keyString);
        // The folder scan's key reader finds the same key.
        file.seek(0);
        const QString scanKey = ReadPrimaryKeyFields(file);
        const bool hasKeys = !server.Query(QStringLiteral("SHOW KEYS FROM `%1`;").arg(spec.name), kDb).isEmpty();
        // With a primary key, both readers agree. Without one, a table with other keys gives "FK"
        // (wide_record) and a table with no keys gives an empty string (no_key).
        EXPECT_EQ(scanKey, !keyString.isEmpty() ? keyString : (hasKeys ? QStringLiteral("FK") : QString()));

        // The tolerant reader takes the same positions.
        if (spec.columns.size() <= 50) {
            CTableDefinition tolerant;
            // Success here is nonzero, unlike LoadTableDefinition, which returns 0 on success.
            ASSERT_NE(tolerant.ReadFrmFallback(frm), 0);
            EXPECT_EQ(tolerant.m_arrColumnNames, holder.m_arrColumnNames);
            EXPECT_EQ(ColumnTypes(tolerant).size(), ColumnTypes(holder).size());
            auto a = tolerant.m_columns.begin();
            for (const COLUMNINFO &b : holder.m_columns) {
                // The tolerant reader writes the new DATE code for the old one.
                EXPECT_EQ(a->nType, b.nType == MYSQL_TYPE_DATE ? int(MYSQL_TYPE_NEWDATE) : b.nType);
                EXPECT_EQ(a->nLength, b.nLength);
                EXPECT_EQ(a->nKeyFlag, b.nKeyFlag);
                EXPECT_EQ(a->nCharset, b.nCharset);
                ++a;
            }
        }
    }
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(QLatin1Char('|')).toStdString();
}

// The codes of MySQL 5.6 temporals, BIT and GEOMETRY come through with their lengths; a
// GEOMETRY column's bytes are binary.
TEST_F(FrmPacked, NewTypeCodesKeepTheirCodesAndLengths)
{
    // Only temporal56 and bits_geometry are checked; every other spec is skipped without being
    // created.
    for (const TableSpec &spec : Specs()) {
        if (spec.name != QStringLiteral("temporal56") && spec.name != QStringLiteral("bits_geometry"))
            continue;
        ASSERT_TRUE(Create(spec));
        CTableDefinition holder;
        ASSERT_EQ(holder.LoadTableDefinition(FrmPath(spec.name)), 0);
        if (spec.name == QStringLiteral("temporal56")) {
            // The expected codes are 19 for TIME, 18 for DATETIME and 17 for TIMESTAMP. The
            // lengths follow the rule in ExpectMatchesServer: 10/14/17 for TIME and 19/23/26 for
            // the other two.
            EXPECT_EQ(ColumnTypes(holder), (std::vector<int>{19, 19, 19, 18, 18, 18, 17, 17, 17}));
            EXPECT_EQ(ColumnLengths(holder), (std::vector<int>{10, 14, 17, 19, 23, 26, 19, 23, 26}));
        } else {
            // The expected codes are three BIT columns (16), three geometry columns (255) and the
            // INT id (3). The length of BIT(1) is 1, and g, the fourth column, must carry charset
            // 63. The four nullable columns are a, c, p and l.
            EXPECT_EQ(ColumnTypes(holder), (std::vector<int>{16, 16, 16, 255, 255, 255, 3}));
            EXPECT_EQ(ColumnLengths(holder).front(), 1);
            EXPECT_EQ(std::next(holder.m_columns.begin(), 3)->nCharset, 63);
            EXPECT_EQ(holder.m_nNullableCount, 4);
        }
    }
}

// Damage to the header's positions and to the form information's counts: every load
// ends with a definition or with none, and a damaged key position alone still gives the
// columns.
TEST_F(FrmPacked, DamagedPositionsFallBackCleanly)
{
    CScriptedMessageBoxes boxes;
    // Taken by index, so reordering Specs would make this test damage a different table.
    const TableSpec spec = Specs()[4]; // strings_utf8mb4
    ASSERT_TRUE(Create(spec));
    QFile source(FrmPath(spec.name));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QByteArray good = source.readAll();
    const FrmSections sections =
        LocateFrmSections(reinterpret_cast<const unsigned char *>(good.constData()), good.size());
    ASSERT_TRUE(sections.packed);
    // Computed as 64 plus the little-endian 16-bit value in bytes 4 and 5. The header sweep below
    // covers every byte from 0 through four bytes past it.
    const qint64 formEntry = 64 + (uint8_t(good[4]) | (uint8_t(good[5]) << 8));

    ScopedTempDir dir;
    const QString path = dir.path() + QStringLiteral("/t.frm");
    CTableDefinition reference;
    // Loaded from the untouched server file; the key-damage cases below must still give these
    // names and types.
    ASSERT_EQ(reference.LoadTableDefinition(FrmPath(spec.name)), 0);

    // Writes the bytes to t.frm and loads them. A failed load must leave no names and no columns,
    // and a successful one must have as many names as columns; the result code is returned.
    auto load = [&](const QByteArray &bytes, CTableDefinition &holder) {
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(bytes);
        out.close();
        const int result = holder.LoadTableDefinition(path);
        if (result != 0) {
            EXPECT_TRUE(holder.m_arrColumnNames.isEmpty());
            EXPECT_TRUE(holder.m_columns.empty());
        } else {
            EXPECT_EQ(int(holder.m_columns.size()), holder.m_arrColumnNames.size());
        }
        return result;
    };

    // The key position pointing outside the file, or past the form information: the
    // columns still come back, without a key.
    for (int value : {0xFFFF, 0x0000, int(sections.formInfo + 1)}) {
        SCOPED_TRACE(value);
        QByteArray bytes = good;
        // Bytes 6 and 7 are overwritten little-endian with each test value: 0xFFFF, 0, and one
        // past the form information.
        bytes[6] = char(value & 0xFF);
        bytes[7] = char(value >> 8);
        CTableDefinition holder;
        // The load must still succeed even with a damaged key position.
        ASSERT_EQ(load(bytes, holder), 0);
        EXPECT_EQ(holder.m_arrColumnNames, reference.m_arrColumnNames);
        EXPECT_EQ(ColumnTypes(holder), ColumnTypes(reference));
    }

    // Every byte of the header, the form entry and the counts set to 0x00 and 0xFF, and
    // the file cut at each section's start.
    std::vector<qint64> places;
    // Adds every header byte, from 0 through formEntry+3.
    for (qint64 i = 0; i < formEntry + 4; ++i)
        places.push_back(i);
    // Adds these offsets after the form information's start, then the start of the names text.
    for (qint64 i : {256, 257, 258, 259, 260, 261, 268, 269, 274, 275})
        places.push_back(sections.formInfo + i);
    places.push_back(sections.namesText);
    for (qint64 at : places) {
        for (char value : {char(0x00), char(0xFF)}) {
            SCOPED_TRACE(at);
            QByteArray bytes = good;
            // A single byte is set to 0x00 or 0xFF. The return value is ignored, so success and
            // failure both pass as long as load's consistency checks hold.
            bytes[at] = value;
            CTableDefinition holder;
            load(bytes, holder);
        }
    }
    // Truncates the file at section starts and just past some of them. left(0) gives an empty
    // file, and the last cut drops only the final byte.
    for (qint64 cut : {qint64(0), qint64(10), qint64(64), formEntry + 2, sections.keyInfo + 20, sections.formInfo,
                       sections.formInfo + 290, sections.fieldRecords + 40, sections.namesText,
                       sections.namesText + 5, qint64(good.size() - 1)}) {
        SCOPED_TRACE(cut);
        CTableDefinition holder;
        load(good.left(cut), holder);
    }
}
