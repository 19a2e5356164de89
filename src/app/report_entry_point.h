#pragma once

// matchjudge-report: the tables and the figure of one data set's results
// folders. Returns the process exit status.
int runMatchjudgeReport(int argc, char** argv);
