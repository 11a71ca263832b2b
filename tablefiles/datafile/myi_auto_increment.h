#pragma once
// The AUTO_INCREMENT counter a MyISAM table keeps in the state part of its .MYI header: the
// highest value the table has handed out, which can lie past every row it still holds (the
// last rows deleted) and which the next row's value must pass.
#include <QString>

#include <cstdint>

// The stored counter (0 when the table has handed out none), or -1 when the file cannot be
// read or is not a MyISAM index file.
int64_t ReadMyiAutoIncrement(const QString &myiPath);
