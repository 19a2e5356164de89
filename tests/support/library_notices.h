#pragma once

#include <sstream>
#include <string>

// OpenCV writes notices of its own to standard error when the environment
// asks for what it cannot do: OPENCV_CPU_DISABLE naming a feature it does not
// know gives "OPENCV: Trying to disable unknown CPU feature: ...", before the
// program's main runs. They belong to the library and the machine, not to
// the program: tests that read a program's standard error read it without
// them.
inline std::string withoutLibraryNotices(const std::string& text) {
  std::istringstream lines(text);
  std::string kept, line;
  while (std::getline(lines, line)) {
    if (line.rfind("OPENCV: ", 0) == 0) continue;
    kept += line;
    if (!lines.eof()) kept += '\n';
  }
  return kept;
}
