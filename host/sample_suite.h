// The small, plausible suite a new database is seeded with: two companies of one application,
// registered files with the "CLARION" driver and others, their registry records, warehouses,
// accounting movements of both companies, their counters, and a user with every right.
#pragma once

#include <string>

#include "store/database.h"

namespace tavo::host {

struct SampleSuite {
  std::string application = "SUITE";
  std::string company = "01";
  std::string otherCompany = "02";
  std::string user = "ADMIN";
  std::string group = "ADM";
  // The companies' data folders (suite paths ending in "\").
  std::string companyFolder;
  std::string otherCompanyFolder;
};

void seedSampleSuite(store::Connection& connection, const SampleSuite& sample);

}  // namespace tavo::host
