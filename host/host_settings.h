// The host's settings, from tavo-host.ini in its working folder (every key optional):
//
//   [Suite]
//   Database=suite.db        the suite database, a native path (relative: to the working folder)
//   Module=libtavo.so        the module (libtavo.dll on Windows); relative: beside tavo-host
//   Log=tavo-host.log        where the host's error handler writes
//   Launcher=batch           batch: batch files run through tavo-batch; record: only recorded
//   Patience=900             seconds a script waits for a window before it gives up
//   SampleFiles=1            a new database also gets the sample suite's working files
//   [Drives]
//   C=/srv/suite/c           a drive letter and the native folder it stands for (Z: is / unless
//                            given)
//   [Values]
//   GLO:COMPANIA=01          any shared value of the suite, by its name
//
// A line that is not blank, a comment (";" or "#"), a [section] or a key=value line makes the
// file malformed, as does an unknown section or key, a bad drive letter or a relative folder.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tavo::host {

// A value of [Values], with the line that gives it.
struct GivenValue {
  std::string name;
  std::string value;
  int line = 0;
};

struct HostSettings {
  std::string file;  // the settings file, for messages
  std::string database = "suite.db";
  std::string module = TAVO_MODULE_FILE;  // libtavo.so; libtavo.dll on Windows
  std::string log = "tavo-host.log";
  std::string launcher = "batch";
  int patienceSeconds = 900;
  bool sampleFiles = true;
  std::map<char, std::string> drives;  // upper-case letter -> folder
  std::vector<GivenValue> values;      // in file order
};

struct SettingsResult {
  std::optional<HostSettings> settings;
  std::string error;  // one sentence naming the file, the line and what is wrong
};

// Reads the file; a missing file gives every default.
SettingsResult readHostSettings(const std::string& nativePath);
// The same on the file's text, for the tests.
SettingsResult parseHostSettings(const std::string& text, const std::string& fileName);

}  // namespace tavo::host
