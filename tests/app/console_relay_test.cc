#include "app/console_relay.h"

#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "support/file_size_limit.h"
#include "support/temp_folder.h"

namespace {

// What stands behind standard output while a session writes to it.
enum class Console {
  pipeReadToTheEnd,   // a reader that takes everything (the nominal case)
  regularFile,        // a redirect to a file
  closedPipe,         // head, or less left with q: the reading end is gone
  pipeNobodyReads,    // a reader that stopped reading: the pipe is full
  fileOfFullDisk,     // a redirect to a file that can grow no more
};

struct RelayCase {
  const char* name;
  Console console;
  bool everythingArrives;
  const char* failure;  // what the outcome names; "" for none
};

void PrintTo(const RelayCase& c, std::ostream* out) { *out << c.name; }

// The console of a session: enough lines, through both the C++ stream and
// C's stdio, to fill any pipe many times over.
std::string writeSessionConsole() {
  std::string expected;
  for (int i = 0; i < 20000; ++i) {
    const std::string line = "Computing matches for a" + std::to_string(i) + ".png and b.png";
    std::cout << line << std::endl;
    std::printf("keypoint %d\n", i);
    expected += line + "\nkeypoint " + std::to_string(i) + "\n";
  }
  std::fflush(stdout);
  return expected;
}

[[noreturn]] void failWith(const std::string& why) {
  std::cerr << why << std::endl;
  std::_Exit(1);
}

// Runs in a process of its own: puts the case's console behind descriptor 1,
// relays a session's output through it, and ends with status 0 when the
// outcome is the expected one, else 1 saying why.
[[noreturn]] void relayInto(const RelayCase& c, const std::string& folder) {
  int ends[2] = {-1, -1};
  std::string received;
  std::thread reader;
  const std::string file = folder + "/stdout";
  std::signal(SIGPIPE, SIG_IGN);
  std::fflush(stdout);  // what the test runner wrote before goes where it was meant
  if (c.console == Console::regularFile || c.console == Console::fileOfFullDisk) {
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(fd, STDOUT_FILENO);
    ::close(fd);
  } else {
    if (::pipe(ends) != 0) failWith("no pipe");
    // The smallest pipe, so that a reader that does not read fills it at once.
    ::fcntl(ends[1], F_SETPIPE_SZ, 4096);
    ::dup2(ends[1], STDOUT_FILENO);
    ::close(ends[1]);
    if (c.console == Console::closedPipe) ::close(ends[0]);
    if (c.console == Console::pipeReadToTheEnd) {
      reader = std::thread([&] {
        char chunk[4096];
        ssize_t n;
        while ((n = ::read(ends[0], chunk, sizeof chunk)) > 0) received.append(chunk, static_cast<std::size_t>(n));
      });
    }
  }
  ConsoleOutcome outcome;
  std::string expected;
  {
    FileSizeLimit limit(c.console == Console::fileOfFullDisk ? 100000 : RLIM_INFINITY);
    ConsoleRelay relay;
    expected = writeSessionConsole();
    outcome = relay.finish();
  }
  if (c.console == Console::pipeReadToTheEnd) {
    ::close(STDOUT_FILENO);  // the reader's end of input
    reader.join();
  }
  if (c.console == Console::regularFile || c.console == Console::fileOfFullDisk) {
    std::ifstream written(file, std::ios::binary);
    received.assign(std::istreambuf_iterator<char>(written), {});
  }
  if (!outcome.relayed) failWith("standard output was not relayed");
  if (outcome.failure != c.failure) failWith("failure \"" + outcome.failure + "\", expected \"" + c.failure + "\"");
  if (c.everythingArrives) {
    if (received != expected) failWith("received " + std::to_string(received.size()) + " of " +
                                       std::to_string(expected.size()) + " bytes, or in another order");
    if (outcome.unwritten != 0) failWith(std::to_string(outcome.unwritten) + " bytes unwritten");
    if (!consoleLossNotice(outcome).empty()) failWith("a loss is told: " + consoleLossNotice(outcome));
  } else {
    if (outcome.unwritten == 0) failWith("no byte is told unwritten");
    if (c.console == Console::fileOfFullDisk && received.size() + outcome.unwritten != expected.size()) {
      failWith("written and unwritten bytes do not add up to what was written");
    }
    if (consoleLossNotice(outcome).find(std::to_string(outcome.unwritten) + " bytes") == std::string::npos) {
      failWith("the loss is not told: " + consoleLossNotice(outcome));
    }
  }
  std::_Exit(0);
}

class ConsoleRelayTest : public testing::TestWithParam<RelayCase> {};

// The process is never ended by its console, never waits for it past the
// end, and tells exactly when console output was lost.
TEST_P(ConsoleRelayTest, NeverStopsTheSessionAndTellsWhatWasLost) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  TempFolder folder;
  EXPECT_EXIT(relayInto(GetParam(), folder.string()), testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(
    Consoles, ConsoleRelayTest,
    testing::Values(RelayCase{"PipeReadToTheEnd", Console::pipeReadToTheEnd, true, ""},
                    RelayCase{"RegularFile", Console::regularFile, true, ""},
                    RelayCase{"ClosedPipe", Console::closedPipe, false, "Broken pipe"},
                    RelayCase{"PipeNobodyReads", Console::pipeNobodyReads, false, ""},
                    RelayCase{"FileOfFullDisk", Console::fileOfFullDisk, false, "File too large"}),
    [](const testing::TestParamInfo<RelayCase>& info) { return std::string(info.param.name); });

TEST(MissingStandardDescriptors, AreOpenedSoThatNoFileTakesTheirNumber) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        ::close(STDOUT_FILENO);
        openMissingStandardDescriptors();
        TempFolder folder;
        const int fd = ::open(folder.file("journal").c_str(), O_WRONLY | O_CREAT, 0644);
        std::_Exit(fd > STDERR_FILENO && ::fcntl(STDOUT_FILENO, F_GETFD) != -1 ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

}  // namespace
