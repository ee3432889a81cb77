// The suite database as an outside SQL tool sees it: statements run on a connection of their own,
// not the store's. The location is a file or a server URI, as the tests' database has it
// (test_database.h).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavo::test {

// Runs the statements; fails with the engine's message.
::testing::AssertionResult outsideExec(const std::string& location, const std::string& sql);

// Every row of a query on a read-only connection, each row's columns joined by "|", a NULL
// written "NULL". A query the engine refuses gives the one row "error: " and its message.
std::vector<std::string> outsideRows(const std::string& location, const std::string& sql);

}  // namespace tavo::test
