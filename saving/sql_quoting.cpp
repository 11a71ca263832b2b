/*
 * Chains quoting helpers: names reach QuoteSqlIdentifier through QuoteTypedIdentifier, values and
 * bytes reach EscapeSqlString or hex through ValueLiteralSql, and comments go through
 * StoredTextSql first.
 */
#include "saving/sql_quoting.h"

#include "tablefiles/folder/object_file_name.h"

#include <QStringDecoder>

QString QuoteSqlIdentifier(const QString &name)
{
    QString quoted = name;
    // Example: a`b becomes `a``b`.
    quoted.replace(QLatin1Char('`'), QStringLiteral("``"));
    return QLatin1Char('`') + quoted + QLatin1Char('`');
}

QString QuoteTypedIdentifier(const QString &name)
{
    // é (U+00E9) becomes two characters, 0xC3 and 0xA9, one per UTF-8 byte, before quoting.
    return QuoteSqlIdentifier(QString::fromLatin1(name.toUtf8()));
}

QString QuoteObjectName(const QString &fileStem)
{
    return QuoteTypedIdentifier(ObjectNameFromFileName(fileStem));
}

QString EscapeSqlString(const QString &value)
{
    QString out;
    out.reserve(value.size() + 8);
    for (QChar c : value) {
        if (c == QLatin1Char('\'') || c == QLatin1Char('\\'))
            out += QLatin1Char('\\');
        out += c;
    }
    return out;
}

QString SafeFileNamePart(const QString &name)
{
    QString safe = name;
    for (QChar &c : safe) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QChar(0))
            c = QLatin1Char('_');
    }
    return safe;
}

QString ColumnNameSql(const QString &name)
{
    return QuoteTypedIdentifier(name);
}

QString ValueLiteralSql(const QString &value)
{
    // Anything but printable ASCII goes as the value's bytes, which the server copies into
    // the column's character set as they are (a zero byte of a UCS-2 value included).
    bool ascii = true;
    for (QChar c : value)
        ascii = ascii && c.unicode() >= 0x20 && c.unicode() < 0x7F;
    if (ascii)
        return QLatin1Char('\'') + EscapeSqlString(value) + QLatin1Char('\'');
    QString hex = QStringLiteral("X'");
    for (QChar c : value)
        hex += QStringLiteral("%1").arg(c.unicode() & 0xFF, 2, 16, QLatin1Char('0')).toUpper();
    return hex + QLatin1Char('\'');
}

QString BytesLiteralSql(const QByteArray &bytes)
{
    return ValueLiteralSql(QString::fromLatin1(bytes));
}

QString StoredTextSql(const QByteArray &bytes)
{
    // Bytes that decode as UTF-8 pass unchanged; otherwise each byte is read as latin1 and
    // re-encoded, so byte 0xE9 becomes the two characters 0xC3 0xA9.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    (void)utf8.decode(bytes);
    if (!utf8.hasError())
        return QString::fromLatin1(bytes);
    return QString::fromLatin1(QString::fromLatin1(bytes).toUtf8());
}

QString CommentClauseSql(const QByteArray &comment)
{
    if (comment.isEmpty())
        return QString();
    return QStringLiteral(" COMMENT '") + EscapeSqlString(StoredTextSql(comment)) + QLatin1Char('\'');
}
