#pragma once
// The about box: its own picture as the whole background, the product's name and version
// over it, links to the maker's web site and to the support and sales mail addresses, and
// an OK button.
#include <QDialog>
#include <QPixmap>

class CHyperLink;
class CTransparentStatic;
class QPushButton;

class CAboutBoxDlg : public QDialog
{
    Q_OBJECT
public:
    explicit CAboutBoxDlg(QWidget *parent = nullptr);

    CHyperLink *m_lnkSalesMail = nullptr;   // 1022
    CHyperLink *m_lnkSupportMail = nullptr; // 1021
    CHyperLink *m_lnkWebSite = nullptr;     // 1020
    CTransparentStatic *m_stcProduct = nullptr; // 1051
    QPushButton *m_btnOk = nullptr;         // 1

    bool hasBackground() const { return !m_bitmap.isNull(); }

public slots:
    void OnWebSiteClick();
    void OnSupportMailClick();
    void OnSalesMailClick();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPixmap m_bitmap;
};
