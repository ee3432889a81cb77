// Announcements between the programs that share one server: a topic announced by one reaches
// every other that listens for it (PostgreSQL's LISTEN and NOTIFY). Each program tells its own
// announcements apart by a token of its own in them, so it never hears itself.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace tavo::store::postgres {

class PgConnection;

// The token this process puts in its announcements.
const std::string& processToken();
// The server channel of a topic.
std::string channelOf(const std::string& topic);

// Listens on a connection of its own, on a thread of its own, for the topic's announcements of
// other programs, and calls `heard` on that thread for each. A connection the server drops is
// made again (missing what was announced meanwhile). Destroying it stops the thread.
class Listener {
 public:
  Listener(std::string location, std::string topic, std::function<void()> heard);
  ~Listener();
  Listener(const Listener&) = delete;
  Listener& operator=(const Listener&) = delete;

  // True once it listens (or has given up after `seconds`): announcements made after that reach it.
  bool waitUntilListening(double seconds);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace tavo::store::postgres
