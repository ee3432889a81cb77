/*
 * Waits on a background thread for a topic's announcements and hands those of other processes to a
 * callback. The thread runs one connection after another: connect, LISTEN, then sleep in poll
 * until the server socket or a pipe has something. The pipe is the stop signal, written by the
 * destructor, which then joins the thread. The mutex guards the listening flag that
 * waitUntilListening waits for.
 */
#include <libpq-fe.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <random>
#include <thread>

#include "store/postgres_listener.h"

namespace tavo::store::postgres {

const std::string& processToken() {
  // A static local is set once, even with several threads calling, so the token stays the same for
  // the life of the process.
  static const std::string token = [] {
    std::random_device random;
    std::uint64_t bits = (std::uint64_t{random()} << 32) ^ random();
    return std::to_string(bits);
  }();
  return token;
}

std::string channelOf(const std::string& topic) {
  return "tavo_" + topic;
}

struct Listener::State {
  std::string location;
  std::string topic;
  std::function<void()> heard;
  int wake[2] = {-1, -1};  // written to stop the thread
  std::mutex mutex;
  std::condition_variable changed;
  bool listening = false;
  bool stopping = false;
  std::thread thread;

  // One connection's life: false when the listener is stopping.
  bool listenOnce() {
    // Entries before dbname are defaults: the location is expanded as a connection string, and its
    // own settings override them.
    const char* keywords[] = {"connect_timeout", "application_name", "dbname", nullptr};
    const char* values[] = {"5", "tavo", location.c_str(), nullptr};
    PGconn* connection = PQconnectdbParams(keywords, values, 1);
    bool ok = PQstatus(connection) == CONNECTION_OK;
    if (ok) {
      // The channel is an identifier made here from a fixed topic, never from outside text.
      char* channel =
          PQescapeIdentifier(connection, channelOf(topic).c_str(), channelOf(topic).size());
      PGresult* result = PQexec(connection, ("LISTEN " + std::string(channel)).c_str());
      PQfreemem(channel);
      ok = PQresultStatus(result) == PGRES_COMMAND_OK;
      PQclear(result);
    }
    if (ok) {
      std::lock_guard lock(mutex);
      // Set only after LISTEN succeeded, and never cleared: during a later reconnection
      // waitUntilListening still returns true at once.
      listening = true;
      changed.notify_all();
    }
    while (ok) {
      pollfd fds[2] = {{PQsocket(connection), POLLIN, 0}, {wake[0], POLLIN, 0}};
      if (poll(fds, 2, -1) < 0) continue;
      // The pipe is looked at before the socket, so a stop wins over announcements still waiting.
      if (fds[1].revents) {
        PQfinish(connection);
        return false;
      }
      if (!PQconsumeInput(connection)) break;
      while (PGnotify* notice = PQnotifies(connection)) {
        // The comparison must come before the free, since `extra` lives inside the notice. The
        // callback then runs without the mutex held.
        bool mine = processToken() == notice->extra;
        PQfreemem(notice);
        if (!mine) heard();
      }
    }
    PQfinish(connection);
    // Wait a second before the next try, unless told to stop.
    pollfd stop = {wake[0], POLLIN, 0};
    // Zero means the second passed, so try again. The stop byte is never read from the pipe, so
    // whichever poll comes next sees it.
    return poll(&stop, 1, 1000) == 0;
  }
};

Listener::Listener(std::string location, std::string topic, std::function<void()> heard)
    : state_(std::make_unique<State>()) {
  state_->location = std::move(location);
  state_->topic = std::move(topic);
  state_->heard = std::move(heard);
  // Without a pipe no thread starts, and waitUntilListening runs out its time and returns false.
  if (pipe(state_->wake) != 0) return;
  State* state = state_.get();
  state_->thread = std::thread([state] {
    while (state->listenOnce()) {
    }
  });
}

Listener::~Listener() {
  if (state_->thread.joinable()) {
    char byte = 1;
    // The pipe is never full: nothing else is ever written to it.
    ssize_t written = write(state_->wake[1], &byte, 1);
    static_cast<void>(written);
    // The thread polls the pipe, so it must end before the descriptors are closed.
    state_->thread.join();
  }
  for (int fd : state_->wake) {
    if (fd >= 0) close(fd);
  }
}

bool Listener::waitUntilListening(double seconds) {
  std::unique_lock lock(state_->mutex);
  return state_->changed.wait_for(lock, std::chrono::duration<double>(seconds),
                                  [this] { return state_->listening; });
}

}  // namespace tavo::store::postgres
