#pragma once
// A name in backquotes, as the server writes every name of a stored query or trigger
// (`my``name` is the name my`name): one reader for all who take names out of such texts.
#include <QString>
#include <QStringView>

// Reads the name whose opening backquote is at text[at]. Returns the index just after its
// closing backquote and sets name to the name, each doubled backquote made one. A name
// whose closing backquote is missing (a text cut short) is no name: -1, and name is empty.
qsizetype ReadBackquotedName(QStringView text, qsizetype at, QString &name);
