/*
 * Passes the command line unchanged to runMatchjudge, whose return value becomes the exit status.
 */
#include "evaluation/entry_point.h"

int main(int argc, char** argv) { return runMatchjudge(argc, argv); }
