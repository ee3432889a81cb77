// The suite's data files, in the order in which TAVO:INIT hands each file manager the error
// handler in force.
#pragma once

#include <string>
#include <vector>

namespace tavo::module {

const std::vector<std::string>& dataFileOrder();

}  // namespace tavo::module
