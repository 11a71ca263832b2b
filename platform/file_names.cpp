/*
 * Joins and splits paths on kPathSeparator and finds files whatever their case. Lookups read the
 * folder through SortedEntries, so when several names match, the first in case-sensitive order
 * wins and the result is the same on every run.
 */
#include "platform/file_names.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

QString PathJoin(const QString &dir, const QString &name)
{
    // An empty directory leaves name unchanged.
    if (dir.isEmpty())
        return name;
    QString d = dir;
    // Trailing separators go but a lone root stays: PathJoin("a//", "/b") gives "a/b", and
    // PathJoin("/", "b") gives "/b".
    while (d.size() > 1 && d.endsWith(kPathSeparator))
        d.chop(1);
    QString n = name;
    while (n.startsWith(kPathSeparator))
        n.remove(0, 1);
    if (d == QString(kPathSeparator))
        return d + n;
    return d + kPathSeparator + n;
}

QString PathFileName(const QString &path)
{
    const qsizetype i = path.lastIndexOf(kPathSeparator);
    // With no separator the whole path is the name, and PathDirectory returns empty.
    return i < 0 ? path : path.mid(i + 1);
}

QString PathDirectory(const QString &path)
{
    const qsizetype i = path.lastIndexOf(kPathSeparator);
    return i < 0 ? QString() : path.left(i);
}

static QStringList SortedEntries(const QString &dir)
{
    QDir d(dir.isEmpty() ? QStringLiteral(".") : dir);
    QStringList names = d.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    // Resorted case-sensitively so case variants always come in code-point order, upper case
    // first.
    names.sort(Qt::CaseSensitive);
    return names;
}

QString FindFileNoCase(const QString &path)
{
    if (path.isEmpty())
        return QString();
    QFileInfo exact(path);
    // An existing regular file at the exact path is returned without listing the folder.
    if (exact.exists() && exact.isFile())
        return path;
    const QString dir = PathDirectory(path);
    const QString name = PathFileName(path);
    if (name.isEmpty())
        return QString();
    // Names that differ only in case are different files (a view v.frm beside a view V.frm):
    // one whose name is as asked but for the case of its extension is taken first.
    const QStringList entries = SortedEntries(dir);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // Names whose only dot is the first character skip this pass.
    if (dot > 0) {
        // The stem keeps the dot: for "v.FRM" the stem is "v.", so "v.frm" is taken here and
        // "V.frm" only by the later pass.
        const QStringView stem = QStringView(name).left(dot + 1);
        for (const QString &entry : entries) {
            if (entry.size() == name.size() && entry.startsWith(stem, Qt::CaseSensitive) &&
                entry.compare(name, Qt::CaseInsensitive) == 0)
                return dir.isEmpty() ? entry : PathJoin(dir, entry);
        }
    }
    // Falls back to any entry that matches ignoring case.
    for (const QString &entry : entries) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return dir.isEmpty() ? entry : PathJoin(dir, entry);
    }
    return QString();
}

bool FileExistsNoCase(const QString &path)
{
    return !FindFileNoCase(path).isEmpty();
}

QStringList ListFilesNoCase(const QString &dir, const QString &pattern)
{
    // The default conversion is anchored: the whole name must match.
    const QRegularExpression anchored(QRegularExpression::wildcardToRegularExpression(pattern),
                                      QRegularExpression::CaseInsensitiveOption);
    QStringList out;
    for (const QString &entry : SortedEntries(dir)) {
        if (anchored.match(entry).hasMatch())
            out << entry;
    }
    return out;
}

QString PathWithExtension(const QString &path, const QString &extension)
{
    // A dot counts only after the last separator: "a.d/t" becomes "a.d/t.MYD" and "a/t.frm"
    // becomes "a/t.MYD"; the extension must bring its own dot.
    const int dot = int(path.lastIndexOf(QLatin1Char('.')));
    const int separator = int(path.lastIndexOf(kPathSeparator));
    return (dot > separator ? path.left(dot) : path) + extension;
}
