#pragma once
// The one ODBC connection string of the program: the driver, the server's host and port,
// and the "test" database the connection first lands in. User and password never enter
// it; they go beside it to the connection wrapper's open call.
#include <QString>

// "Driver={MySQL ODBC 5.1 Driver};Server=" + host + ";Port=" + port + ";Database=test".
// A host or port holding ';', '{' or '}' (or white space at an end) is enclosed in braces,
// with '}' doubled, so typed text can only ever be that one value and never add or replace
// an attribute of the string. Ordinary values go in unchanged.
QString BuildConnectionString(const QString &host, const QString &port);
