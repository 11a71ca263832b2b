/*
 * The empty document: creating it always succeeds and holds nothing.
 */
#include "app/tolvane_mysql_doc.h"

CTolvaneMySQLDoc::CTolvaneMySQLDoc(QObject *parent) : QObject(parent) {}

CTolvaneMySQLDoc::~CTolvaneMySQLDoc() = default;

bool CTolvaneMySQLDoc::OnNewDocument()
{
    return true;
}
