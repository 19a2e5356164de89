/*
 * Hands the command line to runMatchjudgeReport and exits with its status.
 */
#include "app/report_entry_point.h"

int main(int argc, char** argv) { return runMatchjudgeReport(argc, argv); }
