#pragma once

#include <ostream>
#include <sstream>
#include <string>

// Where the console lines of feature computation go on this thread:
// standard output, or the buffer of the latest ConsoleCapture alive on the
// thread. A computation run ahead of the session keeps its lines this way,
// and the session prints them when it reaches that step.
std::ostream& featureConsole();

// Collects this thread's feature console lines while it lives.
class ConsoleCapture {
 public:
  ConsoleCapture();
  ~ConsoleCapture();
  ConsoleCapture(const ConsoleCapture&) = delete;
  ConsoleCapture& operator=(const ConsoleCapture&) = delete;

  std::string text() const { return buffer.str(); }

 private:
  std::ostringstream buffer;
  std::ostream* previous;
};
