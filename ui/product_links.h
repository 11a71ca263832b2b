#pragma once
// The product's name, version and the addresses it links to. The addresses are settings in
// the application's settings section, so a distributor sets them without a rebuild; the
// defaults are neutral placeholders.
#include <QString>
#include <QUrl>

inline constexpr const char *kProductName = "Dravolin for MySQL Database";
inline constexpr const char *kProductVersion = "1.0";

// Keys in the application's settings section.
inline constexpr const char *kWebSiteKey = "WebSite";
inline constexpr const char *kProductPageKey = "ProductPage";
inline constexpr const char *kSupportMailKey = "SupportMail";
inline constexpr const char *kSalesMailKey = "SalesMail";

QString ProductWebSite();     // the maker's web site (about box)
QString ProductWebPage();     // the product's page (the toolbar's banner area)
QString SupportMailAddress(); // without "mailto:"
QString SalesMailAddress();

// A web address as a URL; a mail address as "mailto:" + address. Empty for an address that
// is empty or not a plain address (so a setting cannot smuggle in another kind of link).
QUrl WebUrl(const QString &address);
QUrl MailUrl(const QString &address);
