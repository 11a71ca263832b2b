#pragma once
// Reading a database folder's object files (.FRM, .TRG, .TRN) whole, whatever the case of
// their names on disk.
#include <QByteArray>
#include <QString>

// The bytes of folder/name, found case-insensitively; empty when it is missing or unreadable
// (*found tells the two apart when given). A name holding a path separator names no file
// of the folder and is never looked up.
QByteArray ReadObjectFile(const QString &folder, const QString &name, bool *found = nullptr);

// The save-folder path of a script file named after an object; empty when there is no save
// folder (nothing is then written).
QString ScriptFilePath(const QString &saveFolder, const QString &objectName, const QString &suffix);

// Undoes the escape with which the server stores texts in these files: \n a line feed,
// \0 a zero, \Z the character 26, and a backslash before any other character that
// character (\\ a backslash, \' a quote).
QString UnescapeObjectFileText(const QString &text);
