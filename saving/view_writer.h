#pragma once
// Saves one view of the database folder: the "_View.vsql" script or the server's drop and
// create statements.
#include "saving/ado_types.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

class CADOConnection;
class CErrorLog;

// The query of a view .frm file: the text from offset 16 up to the byte before the first
// "md5", with every `<database>`. qualifier of the source database removed. The source
// database is the folder's name; when the folder was renamed (the query never names it),
// it is the one database the query puts before the names of folderObjects (the folder's
// tables and views, by their file names), if there is exactly one.
QString ViewQueryFromFrm(const QByteArray &frm, const QString &sourceDatabase,
                         const QStringList &folderObjects = QStringList());

// The views in the order in which they can be created: a view that selects from another of
// the list comes after it (the server refuses a view over one that does not exist yet);
// otherwise each keeps its place.
QStringList OrderViewsByDependency(const QString &databasePath, const QStringList &views);

// databasePath is the folder being recovered; its last component is the source database.
// Uses g_nSaveMode, g_strSaveFolder, g_nDatabaseChoice and the database names. FALSE when
// the server refused the create statement, when the view's file or its query cannot be
// read, or when the script file cannot be created or written (nothing that recreates the
// view could be written or sent).
BOOL SaveView(const QString &databasePath, const QString &viewName, CADOConnection *connection, CErrorLog *errorLog);
