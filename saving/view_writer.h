#pragma once
// Saves one view of the database folder: the "_View.vsql" script or the server's drop and
// create statements.
#include "saving/ado_types.h"

#include <QByteArray>
#include <QString>

class CADOConnection;
class CErrorLog;

// The query of a view .frm file: the text from offset 16 up to the byte before the first
// "md5", with every `<database>`. qualifier of the source database removed.
QString ViewQueryFromFrm(const QByteArray &frm, const QString &sourceDatabase);

// databasePath is the folder being recovered; its last component is the source database.
// Uses g_nSaveMode, g_strSaveFolder, g_nDatabaseChoice and the database names. FALSE only
// when the server refused the create statement.
BOOL SaveView(const QString &databasePath, const QString &viewName, CADOConnection *connection, CErrorLog *errorLog);
