// The extractors' part of the dialect objects: the live extractors that read
// a master on a connection of their own, registered in their dialect's
// factories (qorDialect.h).
#pragma once

namespace qor {

// Registers them, and the dialects' script readers the script extractor
// uses; the second and later calls do nothing. The application calls it
// once at start-up.
void InstallDialectExtracts();

}  // namespace qor
