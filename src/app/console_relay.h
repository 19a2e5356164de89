#pragma once

#include <cstddef>
#include <string>

// Standard output as a session sees it: a console that cannot block or end
// the session. When standard output is not a terminal (a pipe to head,
// less or grep, a file on a disk that may fill), everything written to
// descriptor 1 goes into a pipe of the process's own, which one thread
// empties into memory at once and another writes on to the real standard
// output. A reader that stops reading, goes away or a disk that fills then
// costs console lines, never an answer: the window thread never waits for
// the console.

// Opens the standard descriptors 0, 1 and 2 that the process was started
// without on the null device, so that no file the session opens can take
// their numbers (console lines would otherwise be written into a journal).
void openMissingStandardDescriptors();

// What became of the console, told once the relay is finished.
struct ConsoleOutcome {
  bool relayed = false;        // standard output went through the relay
  std::string failure;         // why standard output stopped taking lines; empty when it did not
  std::size_t unwritten = 0;   // bytes of console output that never reached it
};

// The relay of standard output, for the life of one session. Nothing is
// relayed when standard output is a terminal: there the operator reads
// what is written, in order with standard error.
class ConsoleRelay {
 public:
  ConsoleRelay();
  ~ConsoleRelay();
  ConsoleRelay(const ConsoleRelay&) = delete;
  ConsoleRelay& operator=(const ConsoleRelay&) = delete;

  // Gives descriptor 1 back to the real standard output, and writes to it
  // what is still held, for as long as it takes lines; then says what was
  // lost. Called once; the destructor calls it when no one did.
  ConsoleOutcome finish();

 private:
  struct State;
  State* state;
};

// The line that tells the operator about outcome on standard error; empty
// when nothing was lost.
std::string consoleLossNotice(const ConsoleOutcome& outcome);
