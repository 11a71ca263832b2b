#include "tablefiles/decode/packed_record_form.h"

bool StoredZeroPackedFieldInForm(const unsigned char *bytes, int64_t width)
{
    for (int64_t i = 0; i < width; ++i) {
        if (bytes[i] != 0)
            return true;
    }
    return false;
}

bool VarcharFieldInForm(int64_t width, int64_t length, int lengthBytes)
{
    const bool twoByteColumn = width - 1 > 255;
    if (length > width - (twoByteColumn ? 2 : 1))
        return false;
    return !twoByteColumn || lengthBytes == (length < 255 ? 1 : 3);
}

bool SpacePackedFieldInForm(bool leading, int64_t width, bool packFlag, int lengthBytes, const unsigned char *kept,
                            int64_t keptLength)
{
    // The value's length without its end (or leading) spaces: with the flag set, the
    // spaces left out are spaces too.
    int64_t from = 0, to = keptLength;
    if (leading) {
        while (from < to && kept[from] == ' ')
            ++from;
    } else {
        while (to > from && kept[to - 1] == ' ')
            --to;
    }
    const int64_t bare = to - from;
    const int bareLengthBytes = (width > 255 && bare > 127) ? 2 : 1;
    if (bare + bareLengthBytes < width)
        return packFlag && keptLength == bare && lengthBytes == bareLengthBytes;
    // Packing would save nothing: stored in full. (A record that says it is packed holds
    // only when it takes the full width's bytes all the same, which the repair lets by.)
    return !packFlag || lengthBytes + keptLength == width;
}
