#include "tablefiles/folder/view_file.h"

qsizetype ViewQueryEnd(const QByteArray &frm)
{
    if (frm.size() <= kViewQueryStart)
        return -1;
    return frm.indexOf("\nmd5=", kViewQueryStart - 1);
}

QByteArray ViewQueryBytes(const QByteArray &frm)
{
    const qsizetype end = ViewQueryEnd(frm);
    if (end <= kViewQueryStart)
        return QByteArray();
    return frm.mid(kViewQueryStart, end - kViewQueryStart);
}

QByteArray ObjectFileLineValue(const QByteArray &file, const QByteArray &key)
{
    qsizetype at = 0;
    if (file.startsWith(key + '=')) {
        at = key.size() + 1;
    } else {
        const QByteArray lineStart = '\n' + key + '=';
        at = file.indexOf(lineStart);
        if (at < 0)
            return QByteArray();
        at += lineStart.size();
    }
    qsizetype end = file.indexOf('\n', at);
    if (end < 0)
        end = file.size();
    return file.mid(at, end - at);
}

CViewOptions ViewOptionsFromFrm(const QByteArray &frm)
{
    // The numbers are the server's own: suid 0 INVOKER, 1 DEFINER, 2 the default (DEFINER);
    // with_check_option 0 none, 1 LOCAL, 2 CASCADED. The algorithm is left out on purpose:
    // MySQL and MariaDB files give MERGE and TEMPTABLE opposite numbers, and it changes no
    // result of the view.
    CViewOptions options;
    options.invokerSecurity = ObjectFileLineValue(frm, "suid") == "0";
    const QByteArray check = ObjectFileLineValue(frm, "with_check_option");
    if (check == "1" || check == "2")
        options.checkOption = check.toInt();
    return options;
}
