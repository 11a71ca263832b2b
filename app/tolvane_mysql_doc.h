#pragma once
// The document of the single-document window. It holds nothing: everything the user works
// with lives in the main pane.
#include <QObject>

class CTolvaneMySQLDoc : public QObject
{
    Q_OBJECT
public:
    explicit CTolvaneMySQLDoc(QObject *parent = nullptr);
    ~CTolvaneMySQLDoc() override;

    bool OnNewDocument();
};
