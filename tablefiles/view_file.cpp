/*
 * Cuts a view's stored query out of its .frm bytes.
 */
#include "tablefiles/view_file.h"

qsizetype ViewQueryEnd(const QByteArray &frm)
{
    if (frm.size() <= kViewQueryStart)
        return -1;
    // Searching from one byte early also catches an empty query.
    return frm.indexOf("\nmd5=", kViewQueryStart - 1);
}

QByteArray ViewQueryBytes(const QByteArray &frm)
{
    const qsizetype end = ViewQueryEnd(frm);
    if (end <= kViewQueryStart)
        return QByteArray();
    return frm.mid(kViewQueryStart, end - kViewQueryStart);
}
