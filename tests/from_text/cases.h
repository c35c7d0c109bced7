// The per-family tables of from-text cases, reachable from other test files
// of this binary (the image table test runs them through a loaded image).
#pragma once

#include <cstddef>
#include <vector>

#include "tests/from_text/parse_case.h"

template <std::size_t N>
void AppendCases(std::vector<FromTextCase> &All, const FromTextCase (&Cases)[N]) {
  All.insert(All.end(), Cases, Cases + N);
}

// Every {keyword, parameters, node} row of each family's node tables.
std::vector<FromTextCase> GenericVendorFromTextCases();
std::vector<FromTextCase> HardwareAcpiFromTextCases();
std::vector<FromTextCase> MessagingStorageFromTextCases();
std::vector<FromTextCase> MessagingNetworkFromTextCases();
std::vector<FromTextCase> MediaBbsFromTextCases();
