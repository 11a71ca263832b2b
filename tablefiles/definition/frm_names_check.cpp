#include "tablefiles/definition/frm_names_check.h"

#include "platform/byte_order.h"
#include "tablefiles/definition/frm_field_record.h"
#include "tablefiles/definition/frm_sections.h"
#include "tablefiles/definition/table_definition.h"

#include <vector>

QStringList CheckFrmNames(const QByteArray &frm, const CTableDefinition &definition)
{
    QStringList findings;
    const auto *b = reinterpret_cast<const unsigned char *>(frm.constData());
    const qint64 size = frm.size();
    const FrmSections sections = LocateFrmSections(b, size);
    if (sections.formVersion == 0 || sections.OldLayout())
        return findings;
    const FrmFieldSections fields = LocateFieldSections(b, size);
    if (!fields.read || fields.fieldCount <= 0)
        return findings;
    const qint64 namesLength = byte_order::Le16(b, size, sections.formInfo + frm::kNamesLength);
    const qint64 start = fields.records + qint64(frm::kFieldRecordSize) * fields.fieldCount;
    if (namesLength < 2 || start + namesLength > size) {
        findings << QStringLiteral("the .frm's names text (%1 bytes) does not fit the file").arg(namesLength);
        return findings;
    }
    const qint64 end = start + namesLength - 1; // the closing zero byte
    if (b[start] != frm::kNamesSeparator || b[end] != 0 || b[end - 1] != frm::kNamesSeparator) {
        findings << QStringLiteral("the .frm's names text does not open and close as it must; "
                                   "the column names may be damaged");
        return findings;
    }
    // The names between the separators.
    std::vector<std::pair<qint64, qint64>> names;
    qint64 from = start + 1;
    for (qint64 p = from; p < end; ++p) {
        if (b[p] == frm::kNamesSeparator) {
            names.emplace_back(from, p);
            from = p + 1;
        }
    }
    if (qsizetype(names.size()) != fields.fieldCount) {
        findings << QStringLiteral("the .frm's names text holds %1 names for its %2 fields: a separator is damaged, "
                                   "so the column names from the damaged one on are not on their own columns "
                                   "(names read: %3)")
                        .arg(names.size())
                        .arg(fields.fieldCount)
                        .arg(definition.RecreatedColumnNames().join(QStringLiteral(", ")));
        return findings;
    }
    // The names read (from the screen entries, or from this text itself) must be these.
    const qsizetype shared = std::min<qsizetype>(definition.m_arrColumnNames.size(), qsizetype(names.size()));
    for (qsizetype i = 0; i < shared; ++i) {
        const auto &[nameStart, nameEnd] = names[size_t(i)];
        const QString inText = ColumnNameFromBytes(b + nameStart, int(nameEnd - nameStart));
        if (inText != definition.m_arrColumnNames[i])
            findings << QStringLiteral("column %1 (column %2) is named %3 in the .frm's names text")
                            .arg(definition.RecreatedColumnNames().value(i))
                            .arg(i + 1)
                            .arg(inText);
    }
    return findings;
}
