#include "app/session_interruption.h"

#include <unistd.h>

#include <csignal>
#include <filesystem>

namespace {

// Every signal whose default action ends the process, and that a process
// may catch: sent from outside (Ctrl+C, kill, a batch system's time limit)
// they end the session at once, ...
constexpr int endingSignals[] = {SIGINT,  SIGTERM, SIGHUP,    SIGQUIT, SIGUSR1, SIGUSR2,  SIGALRM,
                                 SIGVTALRM, SIGPROF, SIGXCPU, SIGIO,   SIGPWR,  SIGSTKFLT, SIGSYS, SIGTRAP};
// ... and a fault of the program's own ends it as the fault would, with its
// core dump, once the line is written.
constexpr int faultSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int deathBySignalBase = 128;

// Kept ready for the handler, which may only look at the journal's path
// and write one of them.
std::string interruptedLine;
std::string journalPathSeen;
std::string goneLine;

void writeInterruptedLine() {
  const bool gone = !journalPathSeen.empty() && ::access(journalPathSeen.c_str(), F_OK) != 0;
  const std::string& line = gone ? goneLine : interruptedLine;
  const ssize_t ignored = ::write(STDERR_FILENO, line.data(), line.size());
  (void)ignored;
}

void onInterruption(int signalNumber) {
  writeInterruptedLine();
  ::_exit(deathBySignalBase + signalNumber);
}

void onFault(int signalNumber) {
  writeInterruptedLine();
  std::signal(signalNumber, SIG_DFL);
  std::raise(signalNumber);
}

// The real-time signals, which end a process too unless caught.
template <typename Action>
void forEachRealTimeSignal(Action action) {
  for (int signalNumber = SIGRTMIN; signalNumber <= SIGRTMAX; ++signalNumber) action(signalNumber);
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

void endOnInterruption(const std::string& advice, const std::string& journalPath) {
  interruptedLine = "matchjudge: interrupted; " + advice + "\n";
  journalPathSeen = journalPath;
  goneLine = "matchjudge: interrupted; the journal " + journalPath +
             " is gone: its results folder was deleted or moved while the session ran, and nothing is left to "
             "resume from it\n";
  for (int signalNumber : endingSignals) std::signal(signalNumber, onInterruption);
  forEachRealTimeSignal([](int signalNumber) { std::signal(signalNumber, onInterruption); });
  for (int signalNumber : faultSignals) std::signal(signalNumber, onFault);
}

void stopEndingOnInterruption() {
  for (int signalNumber : endingSignals) std::signal(signalNumber, SIG_DFL);
  forEachRealTimeSignal([](int signalNumber) { std::signal(signalNumber, SIG_DFL); });
  for (int signalNumber : faultSignals) std::signal(signalNumber, SIG_DFL);
}
