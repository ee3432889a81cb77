// The database file as an outside SQL tool sees it: statements run on a connection of their own,
// not the store's.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavo::test {

// Runs the statements; fails with SQLite's message.
::testing::AssertionResult outsideExec(const std::string& path, const std::string& sql);

// Every row of a query on a read-only connection, each row's columns joined by "|", a NULL
// written "NULL". A query SQLite refuses gives the one row "error: " and its message.
std::vector<std::string> outsideRows(const std::string& path, const std::string& sql);

}  // namespace tavo::test
