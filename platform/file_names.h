#pragma once
// Windows file semantics on a case-sensitive file system: names built by the program
// ("t.FRM", "x.TRN") find the file whatever its case on disk, and patterns match
// regardless of case. When two names differ only in case, the first in sorted order wins.
#include <QString>
#include <QStringList>

// The platform separator ('/'); where the original joined paths with a backslash.
inline constexpr QChar kPathSeparator = QLatin1Char('/');

// dir + separator + name, with exactly one separator between them.
QString PathJoin(const QString &dir, const QString &name);
// The text after the last separator (the whole path when there is none).
QString PathFileName(const QString &path);
// The text before the last separator (empty when there is none).
QString PathDirectory(const QString &path);
// The path with its extension (from the last '.' of the file name, not of a folder) replaced
// by extension, which starts with its dot; a name without one gets it appended.
QString PathWithExtension(const QString &path, const QString &extension);

// The path of the existing file that matches path case-insensitively in its last
// component (the folder part is taken as given), or an empty string when none exists.
QString FindFileNoCase(const QString &path);
bool FileExistsNoCase(const QString &path);

// The file names (not paths) in dir matching a wildcard pattern ('*' and '?'),
// case-insensitively, sorted; only regular files.
QStringList ListFilesNoCase(const QString &dir, const QString &pattern);
