/*
 * Reads the product's link addresses from application settings, falling back to built-in defaults,
 * and turns an address into a URL only when it is a plain web or mail address.
 */
#include "ui/product_links.h"

#include "platform/system_paths.h"

#include <QRegularExpression>
#include <QSettings>

namespace {
// A value that is missing or only whitespace counts as unset and gives the fallback.
QString Setting(const char *key, const char *fallback)
{
    auto settings = OpenAppSettings();
    const QString value = settings->value(QLatin1String(key)).toString().trimmed();
    return value.isEmpty() ? QString::fromLatin1(fallback) : value;
}
} // namespace

QString ProductWebSite()
{
    return Setting(kWebSiteKey, "https://www.example.com/");
}

QString ProductWebPage()
{
    return Setting(kProductPageKey, "https://www.example.com/");
}

QString SupportMailAddress()
{
    return Setting(kSupportMailKey, "support@example.com");
}

QString SalesMailAddress()
{
    return Setting(kSalesMailKey, "sales@example.com");
}

QUrl WebUrl(const QString &address)
{
    QUrl url = QUrl::fromUserInput(address.trimmed());
    // Only http and https pass; any other scheme, even one that fromUserInput guessed, gives an
    // empty URL.
    if (!url.isValid() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")))
        return QUrl();
    return url;
}

QUrl MailUrl(const QString &address)
{
    // Requires exactly one @ with non-empty sides that hold no whitespace, ?, &, #, : or /, so
    // nothing such as a query can be appended.
    static const QRegularExpression plain(QStringLiteral("^[^@\\s?&#:/]+@[^@\\s?&#:/]+$"));
    const QString trimmed = address.trimmed();
    if (!plain.match(trimmed).hasMatch())
        return QUrl();
    return QUrl(QStringLiteral("mailto:") + trimmed);
}
