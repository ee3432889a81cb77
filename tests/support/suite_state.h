// What a step left in a suite folder, to compare runs of it that were disturbed (a fault, a kill)
// with one that was not: table rows and file contents by name, the database's integrity, and the
// temporary files left behind.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"

namespace tavo::test {

// "table NAME" -> its rows, sorted, one a line with "|" after each value; "file PATH" -> its
// bytes ("" when missing). PATH is relative to the folder; the folder's own path in a value reads
// "<suite>".
using SuiteState = std::map<std::string, std::string>;

// The tables of the folder's suite.db and the files; `whole` tells whether the database passes
// `PRAGMA integrity_check`.
SuiteState suiteState(const TempFolder& folder, const std::vector<std::string>& tables,
                      const std::vector<std::string>& files, bool& whole);

// The parts of `state` that are neither as in `before` nor as in `after`.
std::vector<std::string> mixedParts(const SuiteState& state, const SuiteState& before,
                                    const SuiteState& after);

// Hidden temporaries of the atomic writes (".NAME.XXXXXX") anywhere in the folder, a rollback
// journal of the suite database, and a staging file of the import ("suite.db.emp-staging-N").
std::vector<std::string> temporariesLeft(const TempFolder& folder);

}  // namespace tavo::test
