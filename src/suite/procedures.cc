#include "suite/procedures.h"

#include <future>

#include "platform/fixed_text.h"
#include "platform/threads.h"
#include "runtime/transcript.h"
#include "suite/siblings.h"

namespace tavo::suite {

int startProcedure(const std::string& name, std::function<void()> body, std::size_t stackSize) {
  // The new thread waits until its start is in the transcript, so that "start" always comes
  // before anything the new window writes. A promise, not a std::latch: the Windows compiler's
  // library now and then loses the wakeup of a latch's waiter.
  std::promise<void> written;
  std::shared_future<void> writtenNow = written.get_future().share();
  int number = startThread(
      [writtenNow, body = std::move(body)] {
        writtenNow.wait();
        body();
      },
      stackSize, name);
  if (number != 0) rt::Transcript::write("start " + std::to_string(number) + " " + name);
  written.set_value();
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
