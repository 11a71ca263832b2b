#pragma once
// A table's .TRG file as the server writes it: its trigger definitions, in file order, and
// the names of the triggers they make. The folder scan lists from it the triggers whose
// .TRN file is lost; the trigger writer takes their statements from it.
#include <QByteArray>
#include <QString>
#include <QStringList>

// The definition pieces of a .TRG file, in file order (every one, however many), as stored
// (escaped).
QStringList SplitTriggerDefinitions(const QByteArray &trg);

// The position of the keyword TRIGGER in a definition or body (any case, a whole word,
// outside backquoted names such as the definer's), or -1.
int FindTriggerKeyword(const QString &text);

// The name of the trigger a definition or body makes: the name after its keyword TRIGGER
// (outside backquoted names such as the definer's), without backquotes and without a
// database qualifier; empty when there is no keyword.
QString TriggerNameOfBody(const QString &body);

// Whether the trigger known by stem (its .TRN file's name without the extension: the
// server's file-name form, or the name itself in a 5.0 folder) is the one a definition names
// nameInDefinition (the server's spelling, one character per byte of its UTF-8 form).
bool TriggerStemNames(const QString &stem, const QString &nameInDefinition, Qt::CaseSensitivity cs);

// The names of the triggers a .TRG file defines, in file order, in the server's spelling
// (one character per byte of the UTF-8 form); "" for a definition that names none.
QStringList TriggerNamesOfFile(const QByteArray &trg);
