// The working files of the sample suite, written beside a suite database the host has just
// created: installation models and the archives they name, the installation INI file, the
// data-file list, an employee text file and the help texts. A file that exists is left alone.
#pragma once

#include <string>

namespace tavo::host {

// `folder` is the working folder, a native path.
void writeSampleFiles(const std::string& folder);

// One line of the employee text file (559 columns) for the sample and the tests.
struct SampleEmployee {
  std::string code, lastName, firstName, sex, hired, state;
};
std::string employeeLine(const SampleEmployee& employee);

}  // namespace tavo::host
