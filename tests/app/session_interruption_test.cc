/*
 * Checks what an interrupted session tells its user: the command that resumes it, and the signal
 * handlers that print it. The quoting and advice tests call the functions directly, and one runs
 * the advised command's words through a real shell. The signal tests fork a child that arms the
 * handlers and raises a signal on itself, as the test program would not survive it. The parent
 * collects the child's standard error through a pipe and its wait status, and judges both.
 */
#include "app/session_interruption.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

namespace {

struct QuotingCase {
  const char* word;
  const char* quoted;
};

// GoogleTest finds this overload by the argument's type and shows the word when it prints a
// parameter, where it would otherwise dump the struct's bytes.
void PrintTo(const QuotingCase& c, std::ostream* out) { *out << c.word; }

class ShellQuoting : public testing::TestWithParam<QuotingCase> {};

TEST_P(ShellQuoting, QuotesExactlyWhatAShellWouldSplitOrExpand) {
  EXPECT_EQ(shellQuoted(GetParam().word), GetParam().quoted);
}

// An empty word needs '' or the shell would drop the argument. Inside single quotes nothing can be
// escaped, so it's becomes 'it' then \' then 's': the quoting closes, an escaped quote follows,
// and it opens again.
INSTANTIATE_TEST_SUITE_P(Words, ShellQuoting,
                         testing::Values(QuotingCase{"results/2026_12_22_09-30-00/", "results/2026_12_22_09-30-00/"},
                                         QuotingCase{"a=b:c+d,e@f%g", "a=b:c+d,e@f%g"},
                                         QuotingCase{"", "''"},
                                         QuotingCase{"my photos", "'my photos'"},
                                         QuotingCase{"it's", "'it'\\''s'"},
                                         QuotingCase{"$HOME*?", "'$HOME*?'"},
                                         QuotingCase{"line\nend", "'line\nend'"}));

// What a shell makes of the command: its words, one per line.
std::string shellWords(const std::string& command) {
  // printf repeats its format until its arguments run out, so each word lands on a line of its
  // own: 'my set' in quotes gives one line, without them two.
  const std::string script = "printf '%s\\n' " + command;
  FILE* pipe = popen(script.c_str(), "r");
  std::string words;
  char buffer[256];
  for (std::size_t got; (got = fread(buffer, 1, sizeof buffer, pipe)) > 0;) words.append(buffer, got);
  pclose(pipe);
  return words;
}

TEST(ResumeAdvice, NamesTheFoldersAbsolutelyAndSurvivesTheShell) {
  const std::string folder = std::filesystem::current_path().string();
  const std::string advice = resumeAdvice("build/matchjudge", "results/run one/", "my set");
  const std::string prefix = "every answer given is in the journal; resume with: ";
  ASSERT_EQ(advice.rfind(prefix, 0), 0u) << advice;

  // The program was given with a slash, so it is a path and becomes absolute like the two folders.
  // The command then works from any current folder. The slash that ends the results folder is
  // kept.
  EXPECT_EQ(shellWords(advice.substr(prefix.size())),
            folder + "/build/matchjudge\n--resume\n" + folder + "/results/run one/\n" + folder + "/my set\n");
}

// A program name without a slash was looked up in PATH; joined to the current folder it would name
// a file that need not exist. The folders are absolute already and need no quoting, so they stay
// as given.
TEST(ResumeAdvice, KeepsAProgramFoundThroughThePathAsTyped) {
  const std::string advice = resumeAdvice("matchjudge", "/data/results/run/", "/data/set");
  EXPECT_EQ(advice, "every answer given is in the journal; resume with: matchjudge --resume /data/results/run/ /data/set");
}

struct Ending {
  int rawStatus;  // as waitpid reports it
  std::string errors;
};

// A child process that arms the handlers (and disarms them again when
// disarmed is set) and is then sent the signal.
Ending endedBy(int signalNumber, bool disarmed = false, const std::string& journalPath = "") {
  int channel[2];
  if (pipe(channel) != 0) return {-1, "no pipe"};
  const pid_t child = fork();
  if (child == 0) {
    // From here on whatever the child writes to standard error, handlers included, goes into the
    // pipe.
    dup2(channel[1], STDERR_FILENO);
    close(channel[0]);
    const rlimit noCoreDump{0, 0};  // a fault's core would land in the test's folder
    setrlimit(RLIMIT_CORE, &noCoreDump);
    endOnInterruption("resume with: x", journalPath);
    if (disarmed) stopEndingOnInterruption();
    raise(signalNumber);
    _exit(0);  // not reached when the signal ends the process
  }
  // The parent must give up its own write end: read reports the end only when no writer is left,
  // so the loop below would otherwise wait forever.
  close(channel[1]);
  std::string errors;
  char buffer[256];
  // The pipe is emptied before waitpid, so a child with much to write cannot block on a full pipe
  // while the parent waits for it to end.
  for (ssize_t got; (got = read(channel[0], buffer, sizeof buffer)) > 0;) errors.append(buffer, got);
  close(channel[0]);
  int raw = 0;
  waitpid(child, &raw, 0);
  return {raw, errors};
}

struct SignalCase {
  const char* name;
  int number;
};

class EndingSignal : public testing::TestWithParam<SignalCase> {};

TEST_P(EndingSignal, WritesTheResumeLineAndExitsAsShellsReportTheSignal) {
  const Ending ending = endedBy(GetParam().number);
  ASSERT_TRUE(WIFEXITED(ending.rawStatus));
  // The handler exits by itself with the number a shell would show for the signal: SIGINT is 2,
  // giving 130, and SIGTERM is 15, giving 143.
  EXPECT_EQ(WEXITSTATUS(ending.rawStatus), 128 + GetParam().number);
  EXPECT_EQ(ending.errors, "matchjudge: interrupted; resume with: x\n");
}

// Once disarmed, the signal has its default effect again: the wait status says killed by a signal,
// not exited, and no resume line is written.
TEST_P(EndingSignal, AfterTheLastPairTheSignalEndsTheProcessSilently) {
  const Ending ending = endedBy(GetParam().number, true);
  ASSERT_TRUE(WIFSIGNALED(ending.rawStatus));
  EXPECT_EQ(WTERMSIG(ending.rawStatus), GetParam().number);
  EXPECT_EQ(ending.errors, "");
}

// The name of each case becomes part of the test's name, where GoogleTest takes only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Signals, EndingSignal,
                         testing::Values(SignalCase{"Interrupt", SIGINT}, SignalCase{"Terminate", SIGTERM},
                                         SignalCase{"HangUp", SIGHUP}, SignalCase{"Quit", SIGQUIT},
                                         SignalCase{"User1", SIGUSR1}, SignalCase{"User2", SIGUSR2},
                                         SignalCase{"Alarm", SIGALRM}, SignalCase{"CpuTimeLimit", SIGXCPU},
                                         SignalCase{"RealTime", SIGRTMIN + 1}),
                         [](const testing::TestParamInfo<SignalCase>& info) { return std::string(info.param.name); });

// A fault still says how to resume, and then ends the process as the fault
// does, so that its core dump and status stay.
TEST(FaultSignal, WritesTheResumeLineAndEndsByTheFault) {
  for (int signalNumber : {SIGSEGV, SIGABRT}) {
    const Ending ending = endedBy(signalNumber);
    ASSERT_TRUE(WIFSIGNALED(ending.rawStatus)) << signalNumber;
    EXPECT_EQ(WTERMSIG(ending.rawStatus), signalNumber);
    EXPECT_EQ(ending.errors, "matchjudge: interrupted; resume with: x\n");
  }
}

// A journal whose folder went away is not offered for a resume; one that
// is there still is.
TEST(EndingSignal, SaysTheJournalIsGoneWhenItsFolderWasDeleted) {
  // The process id keeps test programs that run at the same time out of each other's folder.
  const std::string folder = std::filesystem::temp_directory_path() / ("matchjudge-gone-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  const std::string journal = folder + "/session.journal";
  std::ofstream(journal) << "matchjudge journal 2\n";
  // Both calls pass the same journal path. Only the folder's removal between them changes the
  // message, so the journal must be looked for when the signal arrives or later than this first
  // call.
  EXPECT_EQ(endedBy(SIGTERM, false, journal).errors, "matchjudge: interrupted; resume with: x\n");
  std::filesystem::remove_all(folder);
  EXPECT_EQ(endedBy(SIGTERM, false, journal).errors,
            "matchjudge: interrupted; the journal " + journal +
                " is gone: its results folder was deleted or moved while the session ran, and nothing is left to "
                "resume from it\n");
}

}  // namespace
