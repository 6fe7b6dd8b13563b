// Makes the general script executor the statement list of every comparer
// that has none assigned.
#pragma once

namespace qor {

// Installs the comparer's statement-list hooks: a comparer without an
// assigned list writes into its own TSQLExec, and any list of the TSQLExec
// family receives the target model's connection and server options before
// a comparison. The application calls it once at start-up.
void InstallSorvaneSQLExec();

}  // namespace qor
