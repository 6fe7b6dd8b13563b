// The PostgreSQL dialect of the parsers. Its reserved-word table and
// identifier quoting live below the parsers, in qorResWords.h.
#pragma once

#include "qorResWords.h"
