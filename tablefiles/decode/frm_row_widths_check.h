#pragma once
// The .frm's columns held against the row layout the same file records. Each field record
// keeps the place of its column in the server's row (bytes 5-7, counted from 1), and the
// header and the form information each keep the row's length: so every column's width in
// the row is known twice, from its type and length and from where the next column starts.
// A column on which they disagree has a damaged type, length or place in its record.
#include <QByteArray>
#include <QStringList>

class CTableDefinition;

// What disagrees, one text each, without the table's name; empty for a sound file and for
// files whose records this does not read (MySQL 3.23 and 4.0 files).
QStringList CheckFrmRowWidths(const QByteArray &frm, const CTableDefinition &definition);
