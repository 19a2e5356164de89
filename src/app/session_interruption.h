#pragma once

#include <string>

// How an unfinished session ends when it is stopped from outside the window:
// Ctrl+C (SIGINT), SIGTERM, SIGHUP and every other signal that would end the
// process write one line to standard error that says how to resume, and end
// the process at once. Nothing needs saving first, since every answer is in
// the journal the moment it is given.

// word as one word of a POSIX shell: as it stands when it holds only
// characters that no shell treats specially, else in single quotes.
std::string shellQuoted(const std::string& word);

// "every answer given is in the journal; resume with: PROGRAM --resume
// RESULTS_FOLDER DATASET", each word quoted for the shell. The results
// folder and the data set become absolute paths, and so does the program
// when it was started by a path, so that the command works from any folder.
std::string resumeAdvice(const std::string& program, const std::string& resultsFolder, const std::string& dataSet);

// From now on SIGINT, SIGTERM, SIGHUP and the other catchable signals that
// end a process write "matchjudge: interrupted; " and advice on standard
// error and end the process with status 128 plus the signal's number, as
// shells report a death by that signal; a fault (SIGSEGV, SIGABRT, ...)
// writes the line and then ends the process as the fault does.
// With journalPath, a journal that is no longer there as the signal comes
// (its results folder was deleted) is said to be gone instead.
void endOnInterruption(const std::string& advice, const std::string& journalPath = "");

// The signals' default actions again, for when nothing is left to resume.
void stopEndingOnInterruption();
