#include "tablefiles/definition/frm_old_layout.h"

#include "platform/byte_order.h"
#include "platform/bytes_text.h"
#include "tablefiles/definition/collation_table.h"
#include "tablefiles/definition/frm_field_record.h"
#include "tablefiles/definition/frm_sections.h"
#include "tablefiles/definition/table_definition.h"

#include <QFile>
#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Pack-flag bits (the server's FIELDFLAG_*).
const unsigned kBinaryOrSigned = 0x0001;
const unsigned kNumber = 0x0002;
const unsigned kInterval = 0x0100;
const unsigned kBlob = 0x0400;
const int kTypeShift = 3;

// The special kind MariaDB gives a COMPRESSED column; these servers knew no such column.
const unsigned char kCompressedKind = 24;

// MyISAM's limit on a table's columns.
const int kMostFields = 4096;
// The records, names and value lists are read whole up to this size.
const qint64 kMostRead = 4 * 1024 * 1024;

// The binary-sort collation of a collation's character set ("CHAR(n) BINARY" of these
// servers), or the binary character set when the list has none.
int BinarySortCollation(int collation)
{
    const CCollationInfo *info = FindCollation(collation);
    int count = 0;
    const CCollationInfo *all = CollationTable(&count);
    for (int i = 0; info && i < count; ++i) {
        const size_t n = std::strlen(all[i].collation);
        if (std::strcmp(all[i].charset, info->charset) == 0 && n > 4 &&
            std::strcmp(all[i].collation + n - 4, "_bin") == 0)
            return all[i].number;
    }
    return frm::kBinaryCharset;
}

bool IsTypeOfTheseServers(int type)
{
    switch (type) {
    case MYSQL_TYPE_DECIMAL:
    case MYSQL_TYPE_TINY:
    case MYSQL_TYPE_SHORT:
    case MYSQL_TYPE_LONG:
    case MYSQL_TYPE_FLOAT:
    case MYSQL_TYPE_DOUBLE:
    case MYSQL_TYPE_TIMESTAMP:
    case MYSQL_TYPE_LONGLONG:
    case MYSQL_TYPE_INT24:
    case MYSQL_TYPE_TIME:
    case MYSQL_TYPE_DATETIME:
    case MYSQL_TYPE_YEAR:
    case MYSQL_TYPE_NEWDATE:
        return true;
    default:
        return false;
    }
}

} // namespace

namespace frm {

bool OldFieldRecordAsNew(const unsigned char *old, unsigned char *record17, int tableCollation, bool packedRows)
{
    const unsigned packFlag = byte_order::Le16(old, kOldFieldRecordSize, 6);
    const int packType = int((packFlag >> kTypeShift) & 15);
    const int collation = tableCollation > 0 ? tableCollation : kLatin1DefaultCollation;
    int length = old[3];
    int type = 0;
    int charset = collation;
    if (packFlag & kNumber) {
        type = packType;
    } else if (packType == 0) {
        // A CHAR or VARCHAR: both are stored as CHAR. The server calls one of 4 or more
        // characters in a table of variable-length rows a VARCHAR (such servers turned
        // one into the other at CREATE).
        type = length >= 4 && packedRows ? MYSQL_TYPE_VAR_STRING : MYSQL_TYPE_STRING;
        if (packFlag & kBinaryOrSigned)
            charset = BinarySortCollation(collation);
    } else if (packFlag & kBlob) {
        // The type code says how many bytes hold the length, as the code of the integer
        // of that size; the length is what later servers write.
        switch (packType) {
        case MYSQL_TYPE_TINY: type = MYSQL_TYPE_TINY_BLOB; length = 0xFF; break;
        case MYSQL_TYPE_SHORT: type = MYSQL_TYPE_BLOB; length = 0xFFFF; break;
        case MYSQL_TYPE_INT24: type = MYSQL_TYPE_MEDIUM_BLOB; length = 0xFFFF; break;
        case MYSQL_TYPE_LONG: type = MYSQL_TYPE_LONG_BLOB; length = 0xFFFF; break;
        default: return false;
        }
        if (packFlag & kBinaryOrSigned)
            charset = kBinaryCharset;
    } else if (old[10] != 0) {
        type = (packFlag & (kInterval | kNumber)) == kInterval ? MYSQL_TYPE_ENUM : MYSQL_TYPE_SET;
    } else {
        type = packType;
    }
    if (type != MYSQL_TYPE_STRING && type != MYSQL_TYPE_VAR_STRING && type != MYSQL_TYPE_ENUM &&
        type != MYSQL_TYPE_SET && (type < MYSQL_TYPE_TINY_BLOB || type > MYSQL_TYPE_BLOB) && !IsTypeOfTheseServers(type))
        return false;

    std::memset(record17, 0, kFieldRecordSize);
    std::memcpy(record17, old, 3);
    record17[3] = static_cast<unsigned char>(length & 0xFF);
    record17[4] = static_cast<unsigned char>(length >> 8);
    record17[5] = old[4];
    record17[6] = old[5];
    record17[8] = old[6];
    record17[9] = old[7];
    record17[10] = old[8] == kCompressedKind ? 0 : old[8];
    record17[11] = static_cast<unsigned char>(charset >> 8);
    record17[12] = old[10];
    record17[13] = static_cast<unsigned char>(type);
    record17[14] = static_cast<unsigned char>(charset & 0xFF);
    return true;
}

} // namespace frm

int CTableDefinition::ReadOldLayoutFields(QFile &file, const FrmSections &sections, const std::vector<int> &keyFields)
{
    if (!file.seek(0))
        return 1;
    const QByteArray head = file.read(64);
    if (head.size() < 64)
        return 1;
    const auto *h = reinterpret_cast<const unsigned char *>(head.constData());
    // Header byte 32 is 0 in every file from MySQL 3.23 on; only those name the table's
    // character set.
    const int tableCollation = h[32] == 0 ? h[38] : 0;
    const bool packedRows = (byte_order::Le16(h, 64, 30) & 1) != 0;

    // The form information: the field count, the screens' length, and the lengths of the
    // names text and the value lists after the records.
    if (!file.seek(sections.formInfo))
        return 1;
    const QByteArray formInfo = file.read(frm::kFormInfoSize);
    if (formInfo.size() < frm::kFormInfoSize)
        return 1;
    const auto *info = reinterpret_cast<const unsigned char *>(formInfo.constData());
    const int fields = int(byte_order::Le16(info, frm::kFormInfoSize, frm::kFieldCount));
    const qint64 screens = byte_order::Le16(info, frm::kFormInfoSize, frm::kScreensLength);
    const qint64 namesLength = byte_order::Le16(info, frm::kFormInfoSize, frm::kNamesLength);
    const qint64 listsLength = byte_order::Le16(info, frm::kFormInfoSize, frm::kListsLength);
    if (fields <= 0 || fields > kMostFields || namesLength < 2)
        return 1;
    const qint64 recordsLength = qint64(frm::kOldFieldRecordSize) * fields;
    const qint64 wanted = std::min(recordsLength + namesLength + listsLength, kMostRead);
    if (!file.seek(sections.formInfo + frm::kFormInfoSize + screens))
        return 1;
    const QByteArray area = file.read(wanted);
    if (area.size() <= recordsLength)
        return 1;
    const auto *b = reinterpret_cast<const unsigned char *>(area.constData());
    const qint64 L = area.size();

    // Names: 0xFF, then each name followed by 0xFF.
    if (b[recordsLength] != frm::kNamesSeparator)
        return 1;
    QStringList names;
    qint64 p = recordsLength + 1;
    for (int i = 0; i < fields; ++i) {
        qint64 end = p;
        while (end < L && b[end] != frm::kNamesSeparator && b[end] != 0)
            ++end;
        if (end >= L || b[end] != frm::kNamesSeparator)
            return 1;
        names << ColumnNameFromBytes(b + p, int(end - p));
        p = end + 1;
    }

    std::list<COLUMNINFO> columns;
    std::vector<int> listIds;
    int nullable = 0;
    for (int i = 0; i < fields; ++i) {
        unsigned char record[frm::kFieldRecordSize];
        if (!frm::OldFieldRecordAsNew(b + qint64(frm::kOldFieldRecordSize) * i, record, tableCollation, packedRows))
            return 1;
        const COLUMNINFO col = frm::ColumnFromRecord(record, frm::kFieldRecordSize, 0, i + 1, keyFields);
        if (col.nKeyFlag == 0)
            ++nullable;
        if (col.nType == MYSQL_TYPE_ENUM || col.nType == MYSQL_TYPE_SET)
            listIds.push_back(record[12]);
        columns.push_back(col);
    }
    m_columns = std::move(columns);
    m_valueListIds = std::move(listIds);
    m_nNullableCount = nullable;
    m_arrColumnNames = names;
    ParseEnumSetValues(b + recordsLength, int(L - recordsLength));
    return 0;
}
