#include "app/session_interruption.h"

#include <unistd.h>

#include <csignal>
#include <filesystem>

namespace {

constexpr int endingSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int deathBySignalBase = 128;

// Kept ready for the handler, which may only write it.
std::string interruptedLine;

void onInterruption(int signalNumber) {
  const ssize_t ignored = ::write(STDERR_FILENO, interruptedLine.data(), interruptedLine.size());
  (void)ignored;
  ::_exit(deathBySignalBase + signalNumber);
}

std::string absolutePath(const std::string& path) {
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(path, error);
  return error ? path : absolute.lexically_normal().string();
}

// A program found through PATH is named as it was typed.
std::string programPath(const std::string& program) {
  return program.find('/') == std::string::npos ? program : absolutePath(program);
}

}  // namespace

std::string shellQuoted(const std::string& word) {
  if (!word.empty() && word.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-./=:+,@%") ==
                           std::string::npos) {
    return word;
  }
  std::string quoted = "'";
  for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

std::string resumeAdvice(const std::string& program, const std::string& resultsFolder, const std::string& dataSet) {
  return "every answer given is in the journal; resume with: " + shellQuoted(programPath(program)) + " --resume " +
         shellQuoted(absolutePath(resultsFolder)) + " " + shellQuoted(absolutePath(dataSet));
}

void endOnInterruption(const std::string& advice) {
  interruptedLine = "matchjudge: interrupted; " + advice + "\n";
  for (int signalNumber : endingSignals) std::signal(signalNumber, onInterruption);
}

void stopEndingOnInterruption() {
  for (int signalNumber : endingSignals) std::signal(signalNumber, SIG_DFL);
}
