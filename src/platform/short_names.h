// The short (8.3) names the suite's own system gives every file and folder, so that a path holding
// blanks, letters its code page lacks or more characters than a field holds still has a form that
// goes into a batch line or a field whole.
//
// A name that already is a valid short name (at most 8 characters, then optionally a dot and at
// most 3; only letters, digits and # $ ' ( ) - @ _ ` { } ~; letters of Windows-1252 included) is
// its own short name, in upper case. Any other name gets an alias BASE~N.EXT: BASE is the first
// valid characters of the name before its last dot (blanks, dots and every other character left
// out; "_" when none is left), upper-cased and cut so that BASE~N has at most 8 characters; EXT
// is the first 3 valid characters after the last dot. Within one folder, the names that need an
// alias are numbered in the order the folder's entries were made (shortNamesOf takes them in that
// order), each taking the lowest N whose alias no entry of the folder holds already, so that a
// file made later never renumbers the ones before it; a name whose upper case an entry made
// before it already has as its own short name gets an alias too, so that no two entries share
// one.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace tavo {

// True when `name` is a valid short name as it stands, case aside.
bool isShortName(std::string_view name);

// The short name of every entry of one folder (names as they are on disk, "." and ".." left out
// by the caller), keyed by the entry's name; `entries` in the order they were made.
std::map<std::string, std::string> shortNamesOf(const std::vector<std::string>& entries);

}  // namespace tavo
