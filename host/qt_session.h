// A scripted run through real Qt windows. The QApplication and every widget live on the calling
// thread (the process's main thread); the script runs on a second thread that becomes thread 1,
// so that it takes the tree's notifications and the transcript comes out as in a run without
// windows. Only in builds with the Qt backend.
#pragma once

#include <functional>
#include <string>

namespace tavo::host {

// The module's name, as the title of a message box that has none of its own.
inline constexpr char kModuleTitle[] = "Asistente de Configuración";

// The script's run: given what to call after each of its commands, returns the exit code.
using ScriptRun = std::function<int(const std::function<void()>& afterCommand)>;

// Runs `script` with the Qt backend in force; `screenshots` (empty: none) is the folder for the
// windows' pictures. Without a display the windows are drawn offscreen. Returns the script's
// exit code once every window procedure's thread has ended.
int runScriptWithQt(const std::string& screenshots, const ScriptRun& script);

}  // namespace tavo::host
