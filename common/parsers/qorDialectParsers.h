// The parsers' part of the dialect objects: each dialect's script reader,
// registered in its dialect's factories (qorDialect.h).
#pragma once

namespace qor {

// Registers the reader of every dialect that has one; the second and later
// calls do nothing. Whoever makes a reader through the factories calls it
// first (the script extractor does).
void InstallDialectParsers();

}  // namespace qor
