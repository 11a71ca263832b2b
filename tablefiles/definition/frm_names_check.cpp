#include "tablefiles/definition/frm_names_check.h"

#include "platform/byte_order.h"
#include "tablefiles/definition/frm_field_record.h"
#include "tablefiles/definition/frm_sections.h"
#include "tablefiles/definition/table_definition.h"

#include <QStringDecoder>

#include <utility>
#include <vector>

namespace {

using NameSpan = std::pair<qint64, qint64>; // [from, to) in the file

// A byte one bit away from the separator 0xFF.
bool IsDamagedSeparator(unsigned char b)
{
    const unsigned flipped = static_cast<unsigned char>(~b);
    return flipped != 0 && (flipped & (flipped - 1)) == 0;
}

bool IsUtf8(const unsigned char *b, qint64 from, qint64 to)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoding is done when its result becomes a string.
    const QString text = utf8.decode(QByteArrayView(reinterpret_cast<const char *>(b + from), to - from));
    return !utf8.hasError();
}

// The spans between the separators of [from, to), where 'to' is just after the last one.
std::vector<NameSpan> SpansBetween(const unsigned char *b, qint64 from, qint64 to)
{
    std::vector<NameSpan> spans;
    qint64 begin = from;
    for (qint64 p = from; p < to; ++p) {
        if (b[p] == frm::kNamesSeparator) {
            spans.emplace_back(begin, p);
            begin = p + 1;
        }
    }
    return spans;
}

// The one place in spans where a damaged separator must be: a byte one bit from 0xFF in a
// name that is not UTF-8, whose two sides are. -1 when there is none, or more than one
// place could be it (a name that is UTF-8 with such a byte in it could hide the damage).
qint64 CertainDamagedSeparator(const unsigned char *b, const std::vector<NameSpan> &spans)
{
    qint64 found = -1;
    int candidates = 0;
    for (const auto &[from, to] : spans) {
        const bool utf8 = IsUtf8(b, from, to);
        for (qint64 p = from; p < to; ++p) {
            if (!IsDamagedSeparator(b[p]))
                continue;
            if (utf8 || !IsUtf8(b, from, p) || !IsUtf8(b, p + 1, to))
                return -1;
            found = p;
            ++candidates;
        }
    }
    return candidates == 1 ? found : -1;
}

QString NamesText(const unsigned char *b, const std::vector<NameSpan> &spans)
{
    QStringList names;
    for (const auto &[from, to] : spans)
        names << ColumnNameFromBytes(b + from, int(to - from));
    return names.join(QStringLiteral(", "));
}

} // namespace

QStringList CheckFrmNames(const QByteArray &frm, CTableDefinition &definition)
{
    CCurrentFrmImage image;
    if (!LocateCurrentFrm(frm, image))
        return {};
    QStringList findings;
    const unsigned char *b = image.bytes;
    const qint64 size = image.size;
    const FrmSections &sections = image.sections;
    const FrmFieldSections &fields = image.fields;
    const qint64 namesLength = byte_order::Le16(b, size, sections.formInfo + frm::kNamesLength);
    const qint64 start = fields.records + qint64(frm::kFieldRecordSize) * fields.fieldCount;
    if (namesLength < 2 || start + namesLength > size) {
        findings << QStringLiteral("the .frm's names text (%1 bytes) does not fit the file").arg(namesLength);
        return findings;
    }
    const qint64 end = start + namesLength - 1; // the closing zero byte
    const bool opens = b[start] == frm::kNamesSeparator;
    const bool closes = b[end - 1] == frm::kNamesSeparator;
    if (b[end] != 0 || (!opens && !IsDamagedSeparator(b[start])) || (!closes && !IsDamagedSeparator(b[end - 1])) ||
        (!opens && !closes)) {
        findings << QStringLiteral("the .frm's names text does not open and close as it must; "
                                   "the column names may be damaged");
        return findings;
    }
    // The names between the separators; a damaged opening or closing one still bounds the text.
    std::vector<NameSpan> spans = SpansBetween(b, start + 1, closes ? end : end - 1);
    if (!closes)
        spans.emplace_back(spans.empty() ? start + 1 : spans.back().second + 1, end - 1);
    qint64 damagedAt = opens ? (closes ? -1 : end - 1) : start;
    if (qsizetype(spans.size()) + 1 == fields.fieldCount && opens && closes) {
        damagedAt = CertainDamagedSeparator(b, spans);
        if (damagedAt >= 0) {
            for (size_t i = 0; i < spans.size(); ++i) {
                if (damagedAt >= spans[i].first && damagedAt < spans[i].second) {
                    const NameSpan after(damagedAt + 1, spans[i].second);
                    spans[i].second = damagedAt;
                    spans.insert(spans.begin() + qsizetype(i) + 1, after);
                    break;
                }
            }
        }
    }

    // The packed files' names come from this text alone; the others' from their screen entries.
    const bool namesFromText =
        sections.packed || byte_order::Le16(b, size, sections.formInfo + frm::kScreensLength) == 0;
    const qsizetype columns = definition.m_arrColumnNames.size();
    if (qsizetype(spans.size()) != fields.fieldCount) {
        QString text = QStringLiteral("the .frm's names text holds %1 names for its %2 fields: a separator is "
                                      "damaged where the text cannot tell (names in the text: %3)")
                           .arg(spans.size())
                           .arg(fields.fieldCount)
                           .arg(NamesText(b, spans));
        if (namesFromText) {
            for (qsizetype i = 0; i < columns; ++i)
                definition.m_arrColumnNames[i] = QString();
            text += QStringLiteral("; the columns are named ") +
                    definition.RecreatedColumnNames().join(QStringLiteral(", "));
        }
        findings << text;
        return findings;
    }
    if (damagedAt >= 0) {
        QString text = QStringLiteral("the .frm's names text has a damaged separator (the byte %1 at offset %2)")
                           .arg(b[damagedAt], 2, 16, QLatin1Char('0'))
                           .arg(damagedAt);
        if (namesFromText) {
            for (qsizetype i = 0; i < columns && i < qsizetype(spans.size()); ++i) {
                const auto &[from, to] = spans[size_t(i)];
                definition.m_arrColumnNames[i] = ColumnNameFromBytes(b + from, int(to - from));
            }
            text += QStringLiteral("; the names are read with it as the separator: ") + NamesText(b, spans);
        }
        findings << text;
        return findings;
    }
    // The names read (from the screen entries, or from this text itself) must be these.
    const qsizetype shared = std::min<qsizetype>(columns, qsizetype(spans.size()));
    for (qsizetype i = 0; i < shared; ++i) {
        const auto &[nameStart, nameEnd] = spans[size_t(i)];
        const QString inText = ColumnNameFromBytes(b + nameStart, int(nameEnd - nameStart));
        if (inText != definition.m_arrColumnNames[i])
            findings << QStringLiteral("column %1 (column %2) is named %3 in the .frm's names text")
                            .arg(definition.RecreatedColumnNames().value(i))
                            .arg(i + 1)
                            .arg(inText);
    }
    return findings;
}
