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
// The statements a save adds after that primary key, as its key script has them: the other
// keys and the AUTO_INCREMENT column (tableStem: the table's file name; storedCounter: its
// .MYI's counter, -1 when unknown).
QStringList BuildFurtherKeyLines(const CTableDefinition &definition, const QString &tableStem, int64_t storedCounter);

// The view's text from the bytes of its .frm file.
QString BuildViewText(const QByteArray &frm, const QString &view, const QString &database);

// The trigger's text from the bytes of its table's .TRG file; "" when no definition in the
// file belongs to the trigger.
QString BuildTriggerText(const QByteArray &trg, const QString &trigger, const QString &database);
