/*
 * Builds the modal about box at fixed sizes given in dialog units: a picture background, a centred
 * bold name and version label, three links and a default OK button. A click on a link turns that
 * link's own text into a web or mail URL and hands it to the desktop. paintEvent draws the
 * picture, or leaves painting to QDialog when the picture failed to load.
 */
#include "ui/about_box_dlg.h"

#include "ui/hyper_link.h"
#include "ui/product_links.h"
#include "ui/transparent_static.h"
#include "ui/ui_resources.h"

#include <QDesktopServices>
#include <QPainter>
#include <QPushButton>

namespace {
// Dialog units at the usual 8-point base: 4 horizontal units are 6 pixels, 8 vertical
// units are 13 pixels.
QRect Dlu(int x, int y, int w, int h)
{
    // Both lambdas round to the nearest pixel. For example, the dialog's 256 x 182 units become
    // (256*6+2)/4 = 384 by (182*13+4)/8 = 296 pixels.
    auto px = [](int v) { return (v * 6 + 2) / 4; };
    auto py = [](int v) { return (v * 13 + 4) / 8; };
    return QRect(px(x), py(y), px(w), py(h));
}

void OpenTarget(const QUrl &url)
{
    // A target the desktop cannot open is not reported.
    if (url.isValid() && !url.isEmpty())
        QDesktopServices::openUrl(url);
}
} // namespace

CAboutBoxDlg::CAboutBoxDlg(QWidget *parent) : QDialog(parent)
{
    InitUiResources();
    // A failed load leaves m_bitmap null, which hasBackground reports and paintEvent handles.
    m_bitmap.load(QStringLiteral(":/res/about_background.png"));

    setObjectName(QStringLiteral("CAboutBoxDlg"));
    setWindowTitle(QStringLiteral("Dravolin for MySQL Database "));
    setModal(true);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(Dlu(0, 0, 256, 182).size());

    m_stcProduct = new CTransparentStatic(this);
    m_stcProduct->setObjectName(QStringLiteral("m_stcProduct"));
    m_stcProduct->setGeometry(Dlu(42, 74, 187, 29));
    m_stcProduct->setAlignment(Qt::AlignCenter);
    QFont big = m_stcProduct->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.15);
    m_stcProduct->setFont(big);
    m_stcProduct->SetWindowText(QStringLiteral("%1\nVersion %2")
                                    .arg(QLatin1String(kProductName), QLatin1String(kProductVersion)));

    // The links show the texts these calls return, and the click handlers read those texts back as
    // their targets.
    m_lnkWebSite = new CHyperLink(ProductWebSite(), this);
    m_lnkWebSite->setObjectName(QStringLiteral("m_lnkWebSite"));
    m_lnkWebSite->setGeometry(Dlu(82, 108, 106, 13));
    m_lnkSupportMail = new CHyperLink(SupportMailAddress(), this);
    m_lnkSupportMail->setObjectName(QStringLiteral("m_lnkSupportMail"));
    m_lnkSupportMail->setGeometry(Dlu(77, 125, 115, 13));
    m_lnkSalesMail = new CHyperLink(SalesMailAddress(), this);
    m_lnkSalesMail->setObjectName(QStringLiteral("m_lnkSalesMail"));
    m_lnkSalesMail->setGeometry(Dlu(81, 142, 106, 13));

    m_btnOk = new QPushButton(QStringLiteral("OK"), this);
    m_btnOk->setObjectName(QStringLiteral("IDOK"));
    // In the middle of the picture's button bar, two units lower than the classic place,
    // so it keeps clear of the panel above it and of the window's edge.
    m_btnOk->setGeometry(Dlu(100, 162, 50, 14));
    m_btnOk->setDefault(true);
    m_btnOk->setFocus();

    // OK closes the dialog through accept. The links only call the handlers below and never close
    // it.
    connect(m_btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_lnkWebSite, &CHyperLink::clicked, this, &CAboutBoxDlg::OnWebSiteClick);
    connect(m_lnkSupportMail, &CHyperLink::clicked, this, &CAboutBoxDlg::OnSupportMailClick);
    connect(m_lnkSalesMail, &CHyperLink::clicked, this, &CAboutBoxDlg::OnSalesMailClick);
}

void CAboutBoxDlg::OnWebSiteClick()
{
    // WebUrl builds the target from the text shown on the link, so what the user reads is what
    // opens.
    OpenTarget(WebUrl(m_lnkWebSite->text()));
}

void CAboutBoxDlg::OnSupportMailClick()
{
    // MailUrl builds the target from the shown address, and the sales handler below does the same.
    OpenTarget(MailUrl(m_lnkSupportMail->text()));
}

void CAboutBoxDlg::OnSalesMailClick()
{
    OpenTarget(MailUrl(m_lnkSalesMail->text()));
}

void CAboutBoxDlg::paintEvent(QPaintEvent *event)
{
    // Without a picture, the standard dialog background is painted instead.
    if (m_bitmap.isNull()) {
        QDialog::paintEvent(event);
        return;
    }
    QPainter p(this);
    // The window colour goes down first, so any part of the dialog the picture does not cover is
    // still painted.
    p.fillRect(rect(), palette().color(QPalette::Window));
    p.drawPixmap(0, 0, m_bitmap);
}
