#pragma once
// A table's .frm columns held against the column records of its .MYI. The index keeps, for
// every column with bytes in a row, how it is stored (whole, BLOB, VARCHAR, spaces left out)
// and how many bytes it takes; the .frm's type and length give the same from the other
// side. A column on which they disagree has a damaged .frm record (or index).
//
// Where the index's records agree with its own record length and with all but a few of the
// .frm's columns, they show the row layout for sure, and a column whose storage they fix is
// mended from them without a guess:
// - a BLOB record gives the BLOB kind by the bytes of its length (a type code the program
//   does not know, or a BLOB kind whose code was damaged);
// - a VARCHAR record gives a VARCHAR column its byte length;
// - a CHAR column takes the record's width as its length.
// Nothing else is changed; every disagreement is described.
#include <QString>
#include <QStringList>

class CTableDefinition;

struct CIndexColumnCheck
{
    // The index was read and its column records compared.
    bool compared = false;
    // What disagrees, one text per column (or one for the whole index), without the table's
    // name; mended columns say what they were and what they became.
    QStringList findings;
    // How many columns were mended.
    int mended = 0;
};

// Compares definition with the column records of the .MYI at indexPath (a header with the
// index's identity and a key count it can hold, deleted rows or not; a compressed table's
// records are myisampack's and are not compared) and, when mend is set, mends what the
// records fix.
CIndexColumnCheck CheckColumnsAgainstIndex(const QString &indexPath, CTableDefinition &definition, bool mend);
