#pragma once
// The definition the row decoders read a data-file row with when the table has virtual
// columns: the columns that have bytes in the row, in column order. A virtual column keeps
// its null flag (and a BIT column its leftover bits) among the row's flag bytes: MariaDB in
// column order, MySQL 5.7 after all the others; the stored-row definition keeps those bits
// as unused ones so every later flag stays in place.
#include "tablefiles/definition/table_definition.h"

// True when a column of definition has no bytes in the row.
bool HasVirtualColumns(const CTableDefinition &definition);
// True when a column of definition is generated (virtual or stored).
bool HasGeneratedColumns(const CTableDefinition &definition);

// Fills stored (an empty definition) with the columns of full that the row holds: their
// names, ENUM/SET lists, collation and the unused flag bits of the others.
void DeriveStoredRowDefinition(const CTableDefinition &full, CTableDefinition &stored);
