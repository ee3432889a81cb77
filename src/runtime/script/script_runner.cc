/*
 * Runs a script against the open windows, one command at a time, and ends the process with a
 * message at the first error. Every line is parsed first; then, before each command, the runner
 * waits until the windows' threads, event queues and dialog answers have settled, so a command
 * acts on the finished result of the one before. Commands go either to the host or to a window
 * picked by target, and their outcome is written to the transcript. At the end no dialog may be
 * waiting, no answer left over and no window open.
 */
#include "runtime/script/script_runner.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "platform/fixed_text.h"
#include "platform/threads.h"
#include "runtime/runtime.h"
#include "runtime/transcript.h"
#include "runtime/window.h"

namespace tavo::rt {

namespace {

// The whole text must be a decimal number that fits an int: "-3" passes, while "", "+3", " 3" and
// "12a" give nothing.
std::optional<int> number(const std::string& text) {
  int value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// The text that stands for a control in the transcript: the selection for lists and trees, the
// caption without its access mark for prompts, buttons, groups and tabs, and the value without
// trailing blanks for the rest. A sheet has none, and its rows are written by `show`.
std::string controlValue(const ControlView& view) {
  switch (view.def->kind) {
    case ControlKind::kList:
    case ControlKind::kTree:
      return std::to_string(view.selected);
    case ControlKind::kDropList:
      // A drop list whose definition lists its entries reports the selected number; one without
      // them reports its value as text.
      if (!view.def->list.empty()) return std::to_string(view.selected);
      return std::string(rtrim(view.value));
    case ControlKind::kPrompt:
    case ControlKind::kButton:
    case ControlKind::kGroup:
    case ControlKind::kTab:
      return withoutAccessMark(view.text);
    case ControlKind::kSheet:
      return {};
    default:
      return std::string(rtrim(view.value));
  }
}

}  // namespace

ScriptRunner::ScriptRunner(ScriptHost& host, std::chrono::seconds patience)
    : host_(host), patience_(patience), dialogs_([this](const std::string& m) { fail(m); }) {
  // The runtime keeps a bare pointer to `dialogs_`, so the destructor has to withdraw it before
  // that member goes.
  Runtime::setAnswerer(&dialogs_);
}

ScriptRunner::~ScriptRunner() {
  Runtime::setAnswerer(nullptr);
}

// Does not return, which its callers rely on: `run` reads the parsed command straight after the
// error check. The transcript is flushed by hand because `_Exit` runs no destructors or exit
// handlers.
void ScriptRunner::fail(const std::string& message) const {
  Transcript::flush();
  std::string text =
      "tavo-host: " + scriptName_ + ", línea " + std::to_string(line_) + ": " + message + "\n";
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
  // Windows may still wait on other threads; the files the module writes are replaced
  // atomically and the database is transactional, so ending here leaves nothing half-written.
  std::_Exit(1);
}

// True once nothing is happening any more, false when the patience runs out first. The deadline is
// looked at after a full pass, so even a patience of zero gets one try.
bool ScriptRunner::settle() {
  auto deadline = std::chrono::steady_clock::now() + patience_;
  for (;;) {
    // Taken before the checks: if anything stirs while they run or while notifications are
    // drained, the stamp differs and the pass is repeated, since a thread may have worked between
    // two of the checks.
    unsigned long long before = activityStamp();
    bool quiet = waitUntilQuiet(std::chrono::milliseconds(50)) && queuedEvents() == 0 &&
                 !dialogs_.answerInFlight();
    // A zero timeout takes what is already there without waiting. Draining here puts notifications
    // in the transcript ahead of the next command's lines.
    while (auto n = takeNotification(std::chrono::milliseconds(0))) {
      Transcript::write("notify " + std::to_string(n->code) + " " + std::to_string(n->parameter));
    }
    if (quiet && activityStamp() == before && queuedEvents() == 0 && !dialogs_.answerInFlight()) {
      return true;
    }
    if (std::chrono::steady_clock::now() > deadline) return false;
    if (!quiet) std::this_thread::yield();
  }
}

// Gives windows time to close by themselves. Returns an empty string once all are gone, or the
// procedures of those left when no thread counts as responsive or the patience is over. Each round
// settles again, because work that ends may open or close windows.
std::string ScriptRunner::stillOpenAfterWork() {
  auto deadline = std::chrono::steady_clock::now() + patience_;
  for (;;) {
    if (!settle()) fail("las ventanas no terminan de responder");
    auto open = Runtime::openWindows();
    if (open.empty()) return {};
    if (responsiveThreadCount() == 0 || std::chrono::steady_clock::now() > deadline) {
      std::string names;
      for (const auto& w : open) names += (names.empty() ? "" : ", ") + w->procedure();
      return names;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

int ScriptRunner::run(std::istream& script, const std::string& scriptName) {
  scriptName_ = scriptName;
  // The whole script is read first, so that a wrong line stops the run before anything of it ran.
  std::vector<ScriptCommand> commands;
  std::string text;
  int number = 0;
  while (std::getline(script, text)) {
    ++number;
    line_ = number;
    ScriptParse parsed = parseScriptLine(text, number);
    // `line_` is already this line's number, so a wrong line is reported where it stands.
    if (!parsed.error.empty()) fail(parsed.error);
    if (parsed.command) commands.push_back(std::move(*parsed.command));
  }
  bool first = true;
  for (const ScriptCommand& command : commands) {
    line_ = command.line;
    if (!settle()) fail("las ventanas no terminan de responder");
    // The hook for the previous command runs here, after settling, so it sees that command's full
    // effect. The first command has none before it, and the last one gets its call after the loop.
    if (!first && afterCommand_) afterCommand_();
    first = false;
    std::string waiting = dialogs_.waiting();
    // A dialog left waiting blocks its procedure, so only a command that can answer it may follow.
    if (!waiting.empty() && command.verb != "answer" && command.verb != "choose") {
      fail(waiting + " quedó sin respuesta");
    }
    if (auto error = execute(command)) fail(*error);
  }
  // Failures from here on belong to no command and are reported one past the last line: 13 for a
  // script of 12.
  line_ = number + 1;
  if (!settle()) fail("las ventanas no terminan de responder");
  if (!commands.empty() && afterCommand_) afterCommand_();
  if (std::string waiting = dialogs_.waiting(); !waiting.empty()) {
    fail(waiting + " quedó sin respuesta al terminar el guion");
  }
  if (std::string unused = dialogs_.unused(); !unused.empty()) {
    fail("respuestas que ningún diálogo tomó: " + unused);
  }
  if (std::string names = stillOpenAfterWork(); !names.empty()) {
    fail("el guion terminó con ventanas abiertas: " + names);
  }
  return 0;
}

// An empty result means the command was carried out; a text is the reason to end the run.
// Arguments are indexed unchecked because the parser has already enforced each verb's count.
std::optional<std::string> ScriptRunner::execute(const ScriptCommand& c) {
  const auto& a = c.arguments;
  if (c.verb == "set") return host_.setValue(a[0], a[1]);
  if (c.verb == "value") {
    auto shown = host_.value(a[0]);
    if (!shown) return "valor compartido desconocido " + a[0];
    Transcript::write("value " + a[0] + " " + quoted(rtrim(*shown)));
    return std::nullopt;
  }
  if (c.verb == "call") {
    std::vector<std::string> rest(a.begin() + 1, a.end());
    auto result = host_.call(a[0], rest);
    if (!result.known) return result.error;
    std::string line = "call " + a[0];
    for (const auto& r : rest) line += " " + r;
    // The arrow is written only when the call gave a result.
    if (result.result) line += " -> " + *result.result;
    Transcript::write(line);
    return std::nullopt;
  }
  if (c.verb == "start") {
    int request = 0;
    if (a.size() > 1) {
      auto n = number(a[1]);
      if (!n) return "petición no numérica '" + a[1] + "'";
      request = *n;
    }
    std::string error;
    // Zero is the host's sign that nothing started, with the reason left in `error`.
    if (host_.start(a[0], request, error) == 0) return error;
    return std::nullopt;
  }
  if (c.verb == "answer") {
    auto button = parseButton(a[0]);
    if (!button) return "botón desconocido '" + a[0] + "' (OK, Yes, No, Cancel)";
    dialogs_.answer(*button);
    return std::nullopt;
  }
  if (c.verb == "choose") {
    // The word cancel queues an empty answer, which the dialog returns as no file chosen; other
    // text is passed on as written.
    dialogs_.choose(sameName(a[0], "cancel") ? std::nullopt : std::optional<std::string>(a[0]));
    return std::nullopt;
  }
  if (c.verb == "wait") {
    std::string names = stillOpenAfterWork();
    if (names.empty()) return std::nullopt;
    return "wait: las ventanas " + names + " esperan una orden y no se cerrarán solas";
  }
  return onWindow(c);
}

std::shared_ptr<WindowCore> ScriptRunner::target(const std::string& procedure,
                                                 std::string& error) const {
  // A number names the thread, as "start N" printed it: two windows of one procedure apart.
  auto thread = number(procedure);
  auto open = Runtime::openWindows();
  // Walks from the newest window back, so an empty target takes the newest and a named one the
  // newest that matches. A numeric target is compared with thread numbers alone, never with names.
  for (auto w = open.rbegin(); w != open.rend(); ++w) {
    if (procedure.empty() ||
        (thread ? (*w)->thread() == *thread : sameName((*w)->procedure(), procedure))) {
      return *w;
    }
  }
  if (procedure.empty()) {
    error = "no hay ninguna ventana abierta";
  } else if (thread) {
    error = "no hay ninguna ventana abierta en el hilo " + procedure;
  } else {
    error = "no hay ninguna ventana abierta de " + procedure;
  }
  return nullptr;
}

std::optional<std::string> ScriptRunner::onWindow(const ScriptCommand& c) {
  std::string error;
  auto window = target(c.target, error);
  if (!window) return error;
  const auto& a = c.arguments;

  // Sorts refusals in two. A hidden, disabled or unalerted target is something a user could also
  // run into, so it is noted in the transcript and the script goes on; the others mean the script
  // itself is wrong and their text ends the run.
  auto refused = [&](Refusal r, const std::string& what) -> std::optional<std::string> {
    switch (r) {
      case Refusal::kNone:
        return std::nullopt;
      case Refusal::kHidden:
      case Refusal::kDisabled:
      case Refusal::kNotAlerted:
        Transcript::write("refused " + c.verb + " " + what + " " + refusalText(r));
        return std::nullopt;
      case Refusal::kNoSuchRow:
        // The row or item asked for is the command's last argument.
        return what + " no tiene la fila " + a.back();
      case Refusal::kNoSuchItem:
        return what + " no ofrece " + quoted(a.back());
      case Refusal::kNotForThisControl:
        return "la orden '" + c.verb + "' no sirve para " + what;
      case Refusal::kClosed:
        return "la ventana " + window->procedure() + " ya está cerrada";
    }
    return std::nullopt;
  };

  if (c.verb == "close") return refused(window->userClose(), window->procedure());
  if (c.verb == "key") {
    auto key = parseKey(a[0]);
    if (!key) return "tecla desconocida '" + a[0] + "' (Alt+F11, Alt+F12)";
    return refused(window->userKey(*key), a[0]);
  }
  if (c.verb == "post") {
    auto n = number(a[0]);
    if (!n) return "evento no numérico '" + a[0] + "'";
    return refused(window->postNumbered(*n), a[0]);
  }
  // Without an argument every control is written, in index order, before the lookup below that
  // needs a name.
  if (c.verb == "show" && a.empty()) {
    for (std::size_t i = 0; i < window->controlCount(); ++i) {
      show(*window, static_cast<int>(i), window->control(static_cast<int>(i)).name);
    }
    return std::nullopt;
  }

  auto control = window->find(a[0]);
  if (!control) return "la ventana " + window->procedure() + " no tiene el control " + a[0];
  if (c.verb == "show") {
    show(*window, *control, a[0]);
    return std::nullopt;
  }
  if (c.verb == "type") return refused(window->userType(*control, a[1]), a[0]);
  // `accept` carries one argument, so it must return before `a[1]` is read as a row below.
  if (c.verb == "accept") return refused(window->userAccept(*control), a[0]);
  if (c.verb == "check") {
    if (a[1] != "0" && a[1] != "1") return "check lleva 0 o 1, no '" + a[1] + "'";
    return refused(window->userCheck(*control, a[1] == "1"), a[0]);
  }
  auto row = number(a[1]);
  if (!row) return "fila no numérica '" + a[1] + "'";
  if (c.verb == "select") return refused(window->userSelect(*control, *row), a[0]);
  if (c.verb == "mark") return refused(window->userMark(*control, *row), a[0]);
  return "orden desconocida '" + c.verb + "'";
}

// Writes one line for the control and one per row. The view is a copy taken once, so the value and
// the rows come from the same reading.
void ScriptRunner::show(WindowCore& window, int control, const std::string& asWritten) const {
  ControlView view = window.control(control);
  Transcript::write("control " + asWritten + " value " + quoted(controlValue(view)) + " visible " +
                    (window.effectivelyVisible(control) ? "1" : "0") + " enabled " +
                    (window.effectivelyEnabled(control) ? "1" : "0"));
  bool tree = view.def->kind == ControlKind::kTree;
  for (std::size_t r = 0; r < view.rows.size(); ++r) {
    const auto& row = view.rows[r];
    // Rows are numbered from 1 in the transcript, so index 0 appears as "row 1".
    std::string line = "row " + std::to_string(r + 1);
    for (const auto& cell : row.cells) line += " " + quoted(rtrim(cell));
    if (row.marked) line += " marked";
    if (tree) line += " level " + std::to_string(row.level);
    Transcript::write(line);
  }
}

}  // namespace tavo::rt
