#pragma once
// Turns a classic .frm image (frm_builder.h) into the form MySQL 3.23 and 4.0 wrote: form
// version 7, 4-byte key headers and 11-byte field records whose pack flags carry the types.
// The server still opens such files, so a test can pair one with data files the server
// wrote and take the server's reading as the oracle.
//
// Only columns those servers had convert: integers, FLOAT, DOUBLE, DATE, the old TIME,
// DATETIME and TIMESTAMP (made while mysql56_temporal_format is OFF), YEAR, CHAR (in the
// table's character set or its binary collation), TEXT and BLOB of every size, ENUM, SET.
#include <QByteArray>
#include <QString>

bool ConvertClassicToOldLayout(const QByteArray &classic, QByteArray *old, QString *error = nullptr);
