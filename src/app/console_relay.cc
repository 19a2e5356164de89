#include "app/console_relay.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <iostream>
#include <mutex>
#include <system_error>
#include <thread>

namespace {

// Console output held for a standard output that does not take it, beyond
// which it is dropped: hours of keypoint lines, and little memory.
constexpr std::size_t maxHeldBytes = 16u << 20;
// How long the end of a session waits for a standard output that takes no
// line: a reader that stopped reading is not waited for.
constexpr std::chrono::seconds endPatience(2);
constexpr std::size_t chunkBytes = 1 << 16;

void say(const std::string& line) {
  const std::string text = "matchjudge: " + line + "\n";
  const ssize_t ignored = ::write(STDERR_FILENO, text.data(), text.size());
  (void)ignored;
}

}  // namespace

void openMissingStandardDescriptors() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    const int opened = ::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    if (opened >= 0 && opened != fd) {
      ::dup2(opened, fd);
      ::close(opened);
    }
  }
}

struct ConsoleRelay::State {
  int console = -1;    // the real standard output
  int pipeEnd = -1;    // what was written to descriptor 1 comes out here
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<std::string> held;
  std::size_t heldBytes = 0;
  std::size_t inFlight = 0;   // bytes the writer is writing now
  bool inputEnded = false;
  bool writerEnded = false;
  bool overflowTold = false;
  std::chrono::steady_clock::time_point lastProgress = std::chrono::steady_clock::now();
  ConsoleOutcome outcome;
  std::thread reader;
  std::thread writer;

  void readPipe() {
    std::string chunk(chunkBytes, '\0');
    for (;;) {
      const ssize_t n = ::read(pipeEnd, chunk.data(), chunk.size());
      if (n < 0 && errno == EINTR) continue;
      std::lock_guard<std::mutex> lock(mutex);
      if (n <= 0) {
        inputEnded = true;
        changed.notify_all();
        return;
      }
      const auto bytes = static_cast<std::size_t>(n);
      if (writerEnded || heldBytes + bytes > maxHeldBytes) {
        outcome.unwritten += bytes;
        if (!writerEnded && !overflowTold) {
          overflowTold = true;
          say("standard output takes no lines; console lines are dropped while it does not, and the session goes "
              "on: every answer still goes to the journal");
        }
        continue;
      }
      held.emplace_back(chunk.data(), bytes);
      heldBytes += bytes;
      changed.notify_all();
    }
  }

  void writeConsole() {
    for (;;) {
      std::string chunk;
      {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return !held.empty() || inputEnded; });
        if (held.empty()) break;
        chunk = std::move(held.front());
        held.pop_front();
        heldBytes -= chunk.size();
        inFlight = chunk.size();
      }
      std::size_t written = 0;
      int error = 0;
      while (written < chunk.size()) {
        const ssize_t n = ::write(console, chunk.data() + written, chunk.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
          error = n < 0 ? errno : ENOSPC;
          break;
        }
        written += static_cast<std::size_t>(n);
        std::lock_guard<std::mutex> lock(mutex);
        inFlight -= static_cast<std::size_t>(n);
        lastProgress = std::chrono::steady_clock::now();
        changed.notify_all();
      }
      if (error != 0) {
        std::lock_guard<std::mutex> lock(mutex);
        outcome.failure = std::strerror(error);
        outcome.unwritten += inFlight + heldBytes;
        inFlight = 0;
        held.clear();
        heldBytes = 0;
        say("standard output cannot be written (" + outcome.failure +
            "); console lines are dropped from now on, and the session goes on: every answer still goes to the "
            "journal");
        break;
      }
    }
    std::lock_guard<std::mutex> lock(mutex);
    writerEnded = true;
    changed.notify_all();
  }
};

ConsoleRelay::ConsoleRelay() : state(nullptr) {
  if (::isatty(STDOUT_FILENO)) return;
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return;
  const int console = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
  if (console < 0 || ::dup2(ends[1], STDOUT_FILENO) < 0) {
    if (console >= 0) ::close(console);
    ::close(ends[0]);
    ::close(ends[1]);
    return;
  }
  ::close(ends[1]);
  state = new State;
  state->console = console;
  state->pipeEnd = ends[0];
  state->outcome.relayed = true;
  try {
    state->reader = std::thread(&State::readPipe, state);
    state->writer = std::thread(&State::writeConsole, state);
  } catch (const std::system_error&) {
    // No thread to be had (a low ulimit -v): standard output as it was.
    ::dup2(console, STDOUT_FILENO);
    if (state->reader.joinable()) state->reader.join();
    ::close(ends[0]);
    ::close(console);
    delete state;
    state = nullptr;
  }
}

ConsoleRelay::~ConsoleRelay() { finish(); }

ConsoleOutcome ConsoleRelay::finish() {
  if (!state) {
    // A terminal written directly that failed (a hung-up line).
    ConsoleOutcome outcome;
    std::cout.flush();
    if (std::cout.fail()) outcome.failure = "a write failed";
    return outcome;
  }
  std::cout.flush();
  std::fflush(stdout);
  // Descriptor 1 is the real standard output again; with the pipe's last
  // writing end closed, the reader comes to its end.
  ::dup2(state->console, STDOUT_FILENO);
  state->reader.join();
  ::close(state->pipeEnd);
  std::unique_lock<std::mutex> lock(state->mutex);
  while (!state->writerEnded) {
    if (state->changed.wait_for(lock, endPatience) == std::cv_status::timeout &&
        std::chrono::steady_clock::now() - state->lastProgress >= endPatience) {
      break;
    }
  }
  ConsoleOutcome outcome = state->outcome;
  if (!state->writerEnded) {
    // The writer waits in a write nobody takes: it is left to the end of the
    // process, with the state it uses.
    outcome.unwritten += state->inFlight + state->heldBytes;
    lock.unlock();
    state->writer.detach();
    state = nullptr;
    return outcome;
  }
  lock.unlock();
  state->writer.join();
  ::close(state->console);
  delete state;
  state = nullptr;
  return outcome;
}

std::string consoleLossNotice(const ConsoleOutcome& outcome) {
  if (outcome.failure.empty() && outcome.unwritten == 0) return "";
  if (!outcome.relayed) {
    return "standard output lost console lines (" + outcome.failure +
           "); the answers are all in the journal and the results files";
  }
  std::string why = outcome.failure.empty() ? "it stopped taking lines"
                                            : "it could not be written: " + outcome.failure;
  return "standard output lost " + std::to_string(outcome.unwritten) + " bytes of console lines (" + why +
         "); the answers are all in the journal and the results files";
}
