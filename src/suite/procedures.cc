#include "suite/procedures.h"

#include <latch>
#include <memory>

#include "platform/fixed_text.h"
#include "platform/threads.h"
#include "runtime/transcript.h"
#include "suite/siblings.h"

namespace tavo::suite {

int startProcedure(const std::string& name, std::function<void()> body, std::size_t stackSize) {
  // The new thread waits until its start is in the transcript, so that "start" always comes
  // before anything the new window writes.
  auto started = std::make_shared<std::latch>(1);
  int number = startThread(
      [started, body = std::move(body)] {
        started->wait();
        body();
      },
      stackSize, name);
  if (number != 0) rt::Transcript::write("start " + std::to_string(number) + " " + name);
  started->count_down();
  return number;
}

std::optional<std::function<void(const std::string&)>> suiteProcedure(std::string_view name) {
  struct Entry {
    const char* name;
    std::function<void(const std::string&)> run;
  };
  static const Entry table[] = {
      {"TUSBE:BRWARH", [](const std::string&) { TUSBE_BRWARH(); }},
      {"TUSBE:BRWBAT", [](const std::string&) { TUSBE_BRWBAT(); }},
      {"WIRA:CONFIG", [](const std::string&) { WIRA_CONFIG(); }},
      {"WIRA:BRWPLT", [](const std::string&) { WIRA_BRWPLT(); }},
      {"KOP:BRWTHY", [](const std::string& caller) { KOP_BRWTHY(caller); }},
      {"KOP:TREEAYUDA", [](const std::string& caller) { KOP_TREEAYUDA(caller); }},
      {"FANU1:SLCBDG", [](const std::string&) { FANU1_SLCBDG(); }},
  };
  for (const auto& e : table) {
    if (sameName(e.name, name)) return e.run;
  }
  return std::nullopt;
}

}  // namespace tavo::suite
