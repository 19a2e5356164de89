#pragma once

// The whole life of the program: checks the command line, creates this
// start's results folder, scans the data set and lets the operator judge it.
// Returns the process exit status.
int runMatchjudge(int argc, char** argv);
