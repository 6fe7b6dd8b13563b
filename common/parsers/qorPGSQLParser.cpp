// The PostgreSQL dialect of the parsers; the word table it registers is
// PGResWordTable (qorResWords_PG.cpp).
#include "qorPGSQLParser.h"
