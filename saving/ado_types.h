#pragma once
// The result type of the database wrappers: an int that is TRUE (1) or FALSE (0).
// The ODBC headers define BOOL as a macro for int; either spelling names the same type.
#ifndef BOOL
using BOOL = int;
#endif
#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif
