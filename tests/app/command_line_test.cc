/*
 * Feeds argument lists to parseCommandLine() and checks the outcome, the options and the error
 * text that come back. Every list goes through parse(), which builds the argc and argv a program
 * would get. A table of short command lines pins down the outcome alone, and the tests after it
 * look at option values, the wording of errors and the usage text. The tests share no state, so
 * they can run in any order.
 */
#include "app/command_line.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using Outcome = ParsedCommandLine::Outcome;

// Takes the list by value, so that putting the program name in front leaves the caller's list
// alone. With the name at index 0, parse({"set"}) passes argc 2 and parse({}) passes argc 1.
ParsedCommandLine parse(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), "matchjudge");
  // The pointers are collected only after the insertion, which may move the strings and leave
  // earlier pointers dangling. They point into arguments, which lives until the call returns.
  // Unlike the argv of main, this one has no null pointer at its end, so only argc bounds it.
  std::vector<const char*> argv;
  for (const std::string& argument : arguments) argv.push_back(argument.c_str());
  return parseCommandLine(static_cast<int>(argv.size()), argv.data());
}

// One command line, without the program name, and the outcome it must lead to.
struct LineCase {
  std::vector<std::string> arguments;
  Outcome outcome;
};

class CommandLineOutcome : public testing::TestWithParam<LineCase> {};

// Compares the outcome alone; the error texts are left to the tests below. No name generator is
// given, so the cases are numbered in the order of the table, and a case put in the middle shifts
// the numbers after it.
TEST_P(CommandLineOutcome, IsTheExpectedOne) {
  EXPECT_EQ(parse(GetParam().arguments).outcome, GetParam().outcome);
}

// wrongArgumentCount covers a missing or surplus data set folder as well as an option at the end
// of the line without its value. In "--resume results/run" the folder is used up as the option's
// value, so no data set is left. badOption covers unknown options and values that will not do. For
// --min-view-ms both ends of the range are tried: 0 and 60000 pass, -1 and 60001 do not, and the
// 20-digit number is too large for a 64-bit integer.
INSTANTIATE_TEST_SUITE_P(
    Lines, CommandLineOutcome,
    testing::Values(LineCase{{}, Outcome::wrongArgumentCount}, LineCase{{"set", "other"}, Outcome::wrongArgumentCount},
                    LineCase{{"--resume"}, Outcome::wrongArgumentCount},
                    LineCase{{"--resume", "results/run"}, Outcome::wrongArgumentCount},
                    LineCase{{"set", "--max-megapixels"}, Outcome::wrongArgumentCount},
                    LineCase{{"--help"}, Outcome::help}, LineCase{{"-h"}, Outcome::help},
                    LineCase{{"set", "--help"}, Outcome::help}, LineCase{{"set"}, Outcome::run},
                    // A mistyped option is named; a folder named like one follows "--".
                    LineCase{{"-x"}, Outcome::badOption}, LineCase{{"--max-megapixel", "9", "set"}, Outcome::badOption},
                    LineCase{{"--", "-x"}, Outcome::run}, LineCase{{"--", "-rf", "x"}, Outcome::wrongArgumentCount},
                    LineCase{{"-"}, Outcome::run}, LineCase{{"--"}, Outcome::wrongArgumentCount},
                    LineCase{{"--max-megapixels", "0", "set"}, Outcome::badOption},
                    LineCase{{"--max-megapixels", "-5", "set"}, Outcome::badOption},
                    LineCase{{"--max-megapixels", "12MP", "set"}, Outcome::badOption},
                    LineCase{{"--max-megapixels", "", "set"}, Outcome::badOption},
                    LineCase{{"--max-megapixels", "inf", "set"}, Outcome::badOption},
                    LineCase{{"--max-megapixels", "nan", "set"}, Outcome::badOption},
                    LineCase{{"--feature-megapixels", "0", "set"}, Outcome::badOption},
                    LineCase{{"--feature-megapixels", "six", "set"}, Outcome::badOption},
                    LineCase{{"set", "--feature-megapixels"}, Outcome::wrongArgumentCount},
                    LineCase{{"set", "--ground-truth"}, Outcome::wrongArgumentCount},
                    LineCase{{"--ground-truth", "", "set"}, Outcome::badOption},
                    LineCase{{"set", "--min-view-ms"}, Outcome::wrongArgumentCount},
                    LineCase{{"--min-view-ms", "0", "set"}, Outcome::run},
                    LineCase{{"--min-view-ms", "60000", "set"}, Outcome::run},
                    LineCase{{"--min-view-ms", "60001", "set"}, Outcome::badOption},
                    LineCase{{"--min-view-ms", "-1", "set"}, Outcome::badOption},
                    LineCase{{"--min-view-ms", "0.5", "set"}, Outcome::badOption},
                    LineCase{{"--min-view-ms", "", "set"}, Outcome::badOption},
                    LineCase{{"--min-view-ms", "99999999999999999999", "set"}, Outcome::badOption}));

TEST(CommandLine, ADataSetAloneStartsASessionWithTheDefaultBudget) {
  const ParsedCommandLine parsed = parse({"set"});
  EXPECT_EQ(parsed.options.dataSet, "set");
  EXPECT_FALSE(parsed.options.resume);
  // Only a lower bound, so the default may move without breaking this line. The usage test below
  // is the one that holds the printed "(default 250)".
  EXPECT_GE(parsed.options.maxMegapixels, 100);
  EXPECT_EQ(parsed.options.minViewMs, 250);
}

TEST(CommandLine, MinViewMsTakesMillisecondsAndNamesABadValue) {
  // The option stands after the folder here and before it in the bad line below, so both positions
  // are covered.
  const ParsedCommandLine parsed = parse({"set", "--min-view-ms", "40"});
  ASSERT_EQ(parsed.outcome, Outcome::run);
  EXPECT_EQ(parsed.options.minViewMs, 40);
  EXPECT_EQ(parsed.options.dataSet, "set");
  const ParsedCommandLine bad = parse({"--min-view-ms", "soon", "set"});
  EXPECT_NE(bad.error.find("\"soon\""), std::string::npos) << bad.error;
}

TEST(CommandLine, ResumeTakesTheResultsFolderAndTheDataSetInEitherOrder) {
  // In the first order the option's value and the data set stand side by side, so --resume must
  // take exactly one argument. In the second the folder has been read before the option appears.
  for (const auto& arguments : {std::vector<std::string>{"--resume", "results/run", "set"},
                                std::vector<std::string>{"set", "--resume", "results/run"}}) {
    const ParsedCommandLine parsed = parse(arguments);
    ASSERT_EQ(parsed.outcome, Outcome::run);
    EXPECT_TRUE(parsed.options.resume);
    EXPECT_EQ(parsed.options.resultsFolder, "results/run");
    EXPECT_EQ(parsed.options.dataSet, "set");
  }
}

TEST(CommandLine, MegapixelOptionsTakeAFractionAndNameABadValue) {
  const ParsedCommandLine parsed = parse({"--max-megapixels", "0.5", "set", "--feature-megapixels", "2.5"});
  ASSERT_EQ(parsed.outcome, Outcome::run);
  // 0.5 and 2.5 have exact binary representations, so comparing them with == is sound. A value
  // such as 0.1 would need more care if the option's type changed.
  EXPECT_EQ(parsed.options.maxMegapixels, 0.5);
  EXPECT_EQ(parsed.options.featureMegapixels, 2.5);
  EXPECT_EQ(parsed.options.dataSet, "set");
  // 0 stands for an option left out. Typed as a value, the same 0 is refused in the table above.
  EXPECT_EQ(parse({"set"}).options.featureMegapixels, 0);  // the photographs' own size
  // Both options must word the error alike, differing only in the flag at its start.
  for (const char* flag : {"--max-megapixels", "--feature-megapixels"}) {
    const ParsedCommandLine bad = parse({flag, "lots", "set"});
    EXPECT_NE(bad.error.find(std::string(flag) + " takes a number of megapixels above 0, not \"lots\""),
              std::string::npos)
        << bad.error;
  }
}

TEST(CommandLine, GroundTruthTakesAFolderBesideEitherSession) {
  EXPECT_EQ(parse({"set"}).options.groundTruthFolder, "");
  // The folder is taken for a new session and for a resumed one. The second line has an option
  // with a value on each side of the data set.
  for (const auto& arguments : {std::vector<std::string>{"--ground-truth", "truth", "set"},
                                std::vector<std::string>{"--resume", "results/run", "set", "--ground-truth", "truth"}}) {
    const ParsedCommandLine parsed = parse(arguments);
    ASSERT_EQ(parsed.outcome, Outcome::run);
    EXPECT_EQ(parsed.options.groundTruthFolder, "truth");
    EXPECT_EQ(parsed.options.dataSet, "set");
  }
}

TEST(CommandLine, UsageShowsEveryOptionTheDefaultsAndEveryKey) {
  const std::string usage = commandLineUsage();
  // Each text is searched for anywhere in the usage, so layout and order are free, but a changed
  // default or placeholder must be changed here too.
  for (const char* text : {"--resume", "--max-megapixels N", "(default 250)", "--ground-truth FOLDER", "--min-view-ms MS",
                           "(default 250, 0: no wait)", "--feature-megapixels N", "--systems LIST",
                           "--features NAME=FILE", "--matches NAME=FILE", "--help"}) {
    EXPECT_NE(usage.find(text), std::string::npos) << text;
  }
  // A key is looked for with two spaces before and after it, as in "  y  ", so that the same
  // letter inside a word does not count as a match.
  for (const char* key : {"y  ", "n  ", "u  ", "d  ", "f  ", "k  ", "c  ", "m  ", ",  ", ".  ", "b  ", "o  ", "h  "}) {
    EXPECT_NE(usage.find(std::string("  ") + key), std::string::npos) << key;
  }
}

TEST(CommandLine, SystemsFeaturesAndMatchesNameTheJudgedSystemsInOrder) {
  // --matches comes before the --features it belongs to, so the two must be joined by the name lg
  // and not by their position.
  const ParsedCommandLine parsed = parse({"--matches", "lg=m.h5", "--systems", "SIFT,HARRIS", "--features",
                                          "lg=sp.h5", "--features", "disk=disk/", "set"});
  ASSERT_EQ(parsed.outcome, Outcome::run) << parsed.error;
  // The extra parentheses keep the macro from splitting its arguments at the comma inside the
  // braces.
  EXPECT_EQ(parsed.options.systems, (std::vector<std::string>{"SIFT", "HARRIS"}));
  EXPECT_TRUE(parsed.options.systemsGiven);
  // An assertion and not an expectation, because the lines below index the first two elements.
  ASSERT_EQ(parsed.options.externalSystems.size(), 2u);
  EXPECT_EQ(parsed.options.externalSystems[0].name, "lg");
  EXPECT_EQ(parsed.options.externalSystems[0].features, "sp.h5");
  EXPECT_EQ(parsed.options.externalSystems[0].matches, "m.h5");
  EXPECT_EQ(parsed.options.externalSystems[1].features, "disk/");
  EXPECT_TRUE(parsed.options.externalSystems[1].matches.empty());
  EXPECT_EQ(parse({"set"}).options.systems, builtInSystemNames());
  // "none" drops the built-in systems. It is accepted here because --features brings another
  // system to judge; without one it is refused, as in the last case of the next test.
  EXPECT_TRUE(parse({"--systems", "none", "--features", "x=f.h5", "set"}).options.systems.empty());
}

TEST(CommandLine, RefusedSystemsSayWhy) {
  // Each case pairs a line with a part of its error. Names are compared with the built-in ones
  // regardless of case, so "surf" clashes with SURF.
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"--features", "SIFT=f.h5", "set"}, "the outside system \"SIFT\" would clash with the built-in system SIFT"},
      {{"--features", "surf=f.h5", "set"}, "would clash with the built-in system SURF"},
      {{"--features", "a,b=f.h5", "set"}, "the system name \"a,b\" may hold only letters, digits and _ . + -"},
      {{"--features", "f.h5", "set"}, "--features takes NAME=FILE, not \"f.h5\""},
      {{"--features", "x=", "set"}, "--features takes NAME=FILE"},
      {{"--features", "x=a.h5", "--features", "x=b.h5", "set"}, "--features names x twice"},
      {{"--matches", "x=m.h5", "set"}, "--matches x=m.h5 needs --features x=FILE"},
      {{"--systems", "SIFT,ORB", "set"}, "not \"ORB\""},
      {{"--systems", "SIFT,SIFT", "set"}, "--systems names SIFT twice"},
      {{"--systems", "", "set"}, "not \"\""},
      {{"--systems", "none", "set"}, "--systems none leaves nothing to judge without --features"},
  };
  for (const auto& [arguments, says] : cases) {
    const ParsedCommandLine parsed = parse(arguments);
    EXPECT_EQ(parsed.outcome, Outcome::badOption) << says;
    EXPECT_NE(parsed.error.find(says), std::string::npos) << parsed.error;
  }
}

}  // namespace

TEST(CommandLine, DoubleDashEndsTheOptions) {
  // After the first "--" the next argument is the data set folder whatever it looks like, even a
  // second "--". The option in front of the separator must still be read, hence the check of
  // minViewMs.
  for (const std::string folder : {"-rf", "--help", "--resume", "--"}) {
    const ParsedCommandLine parsed = parse({"--min-view-ms", "0", "--", folder});
    ASSERT_EQ(parsed.outcome, Outcome::run) << folder;
    EXPECT_EQ(parsed.options.dataSet, folder);
    EXPECT_EQ(parsed.options.minViewMs, 0);
  }
}

TEST(CommandLine, WhatIsWrongIsNamed) {
  const struct {
    std::vector<std::string> arguments;
    std::string error;
  } cases[] = {
      {{"--resmue", "results/run", "set"},
       "unknown option --resmue (a data set folder of that name follows \"--\")"},
      {{"--resume", "results/run"}, "--resume takes the results folder, and the data set folder follows it"},
      {{"set", "--ground-truth"}, "--ground-truth lacks its value"},
      {{"set", "other"}, "one data set folder is taken, not 2"},
      {{}, ""},
  };
  // The error is compared whole, not searched for a part, so any change of wording shows here. In
  // "set other" the number in the message is the count of folders found, 2.
  for (const auto& c : cases) EXPECT_EQ(parse(c.arguments).error, c.error);
}
