#include "tablefiles/folder/trigger_file.h"

#include "platform/bytes_text.h"
#include "tablefiles/folder/backquoted_name.h"
#include "tablefiles/folder/object_file_name.h"
#include "tablefiles/folder/view_file.h"

#include <algorithm>

namespace {

bool IsNameChar(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '_' || u == '$' ||
           u >= 0x80;
}

// The quoted items of the triggers= line, as stored (escaped): 'CREATE ...' 'CREATE ...'.
// *wellFormed tells whether the line is exactly what the server writes: items separated by
// one space, every one closed, nothing after the last.
QStringList ListedDefinitions(const QByteArray &trg, bool *wellFormed)
{
    QStringList pieces;
    const QByteArray list = ObjectFileLineValue(trg, "triggers");
    bool formed = !list.isEmpty();
    qsizetype i = 0;
    while ((i = list.indexOf('\'', i)) >= 0) {
        if (i != 0 && (i < 2 || list[i - 1] != ' ' || list[i - 2] != '\''))
            formed = false;
        qsizetype end = i + 1;
        while (end < list.size() && list[end] != '\'')
            end += list[end] == '\\' ? 2 : 1;
        const qsizetype from = i + 1;
        const qsizetype to = std::min(end, list.size());
        pieces << BytesToString(list.constData() + from, static_cast<int>(to - from));
        if (end >= list.size())
            formed = false;
        else if (end + 1 == list.size())
            break;
        i = end + 1;
    }
    if (i < 0 || pieces.isEmpty())
        formed = false;
    if (wellFormed)
        *wellFormed = formed;
    return pieces;
}

// A name as a definition stores it: a quote or a backslash inside it is escaped.
QString UnescapedName(const QString &stored)
{
    QString name;
    for (qsizetype i = 0; i < stored.size(); ++i) {
        if (stored[i] == QLatin1Char('\\') && i + 1 < stored.size())
            ++i;
        name += stored[i];
    }
    return name;
}

} // namespace

// The position of the keyword TRIGGER (any case, a whole word, outside backquoted names such
// as the definer's), or -1. Searching for the bare letters would stop inside a trigger's
// own name (my_trigger) and cut the statement there.
int FindTriggerKeyword(const QString &text)
{
    static const QString keyword = QStringLiteral("trigger");
    bool quoted = false;
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('`')) {
            quoted = !quoted;
            continue;
        }
        if (quoted)
            continue;
        if (i + keyword.size() <= text.size() &&
            QStringView(text).mid(i, keyword.size()).compare(keyword, Qt::CaseInsensitive) == 0 &&
            (i == 0 || !IsNameChar(text[i - 1])) &&
            (i + keyword.size() == text.size() || !IsNameChar(text[i + keyword.size()])))
            return i;
    }
    return -1;
}

QString TriggerNameOfBody(const QString &body)
{
    const int at = FindTriggerKeyword(body);
    if (at < 0)
        return QString();
    int i = at + 7;
    while (i < body.size() && body[i].isSpace())
        ++i;
    QString name;
    for (;;) {
        name.clear();
        if (i < body.size() && body[i] == QLatin1Char('`')) {
            const qsizetype end = ReadBackquotedName(body, i, name);
            if (end < 0)
                return QString();
            i = int(end);
        } else {
            while (i < body.size() && IsNameChar(body[i]))
                name += body[i++];
        }
        if (i < body.size() && body[i] == QLatin1Char('.')) {
            ++i; // a database qualifier: the name follows
            continue;
        }
        return name;
    }
}

QStringList SplitTriggerDefinitions(const QByteArray &trg)
{
    // The server writes the definitions as one list of quoted, escaped items, and reads them
    // back as such: a body may itself hold the words CREATE DEFINER or sql_modes (in a
    // string), which must not cut it. Only a line the server could not have written (a
    // damaged file) is cut at the marks instead. The files of MySQL 5.0 up to 5.0.16 have
    // no definers: their items are taken as listed.
    bool wellFormed = false;
    const QStringList listed = ListedDefinitions(trg, &wellFormed);
    if (wellFormed)
        return listed;
    static const QByteArray mark("CREATE DEFINER");
    QList<qsizetype> starts;
    for (qsizetype at = trg.indexOf(mark); at >= 0; at = trg.indexOf(mark, at + mark.size()))
        starts << std::max<qsizetype>(0, at - 3);
    QStringList pieces;
    if (starts.isEmpty())
        return listed;
    qsizetype lastEnd = trg.indexOf("sql_modes", starts.last());
    lastEnd = lastEnd >= 0 ? lastEnd - 2 : trg.size();
    for (int k = 0; k < starts.size(); ++k) {
        const qsizetype from = starts[k];
        const qsizetype to = k + 1 < starts.size() ? starts[k + 1] : std::max(lastEnd, from);
        pieces << BytesToString(trg.constData() + from, static_cast<int>(to - from));
    }
    return pieces;
}

bool TriggerStemNames(const QString &stem, const QString &nameInDefinition, Qt::CaseSensitivity cs)
{
    if (stem.isEmpty() || nameInDefinition.isEmpty())
        return false;
    return nameInDefinition.compare(stem, cs) == 0 ||
           FileNameFromObjectName(QString::fromUtf8(nameInDefinition.toLatin1())).compare(stem, cs) == 0;
}

QStringList TriggerNamesOfFile(const QByteArray &trg)
{
    QStringList names;
    for (const QString &piece : SplitTriggerDefinitions(trg))
        names << UnescapedName(TriggerNameOfBody(piece));
    return names;
}
