#pragma once
// The preview texts of keys, views and triggers (what the text pane shows for them). They
// are shown on screen only; the SQL that a save runs is written by the saving code.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>

class CTableDefinition;

// A column name as the key text shows it: ! # % ^ & * ( ) - + < > . { } ? , \ | and @
// removed; an empty result becomes "Temp_Field" + index.
QString CleanKeyColumnName(const QString &name, int index);

// " Alter Table <table>  DROP PRIMARY KEY,ADD PRIMARY KEY(' a','b');" from the definition's
// columns whose key flag is 2.
QString BuildKeysText(const CTableDefinition &definition, const QString &table);
// The statement a save adds after the table's rows, as its key script has it: the keys the
// table is not made with, all in one (tableStem: the table's file name).
QStringList BuildFurtherKeyLines(const CTableDefinition &definition, const QString &tableStem);

// The view's text from the bytes of its .frm file.
QString BuildViewText(const QByteArray &frm, const QString &view, const QString &database);

// The trigger's text from the bytes of its table's .TRG file; "" when no definition in the
// file belongs to the trigger.
QString BuildTriggerText(const QByteArray &trg, const QString &trigger, const QString &database);
