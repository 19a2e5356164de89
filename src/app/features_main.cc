/*
 * Hands the command line to runMatchjudgeFeatures and exits with its status.
 */
#include "app/features_entry_point.h"

int main(int argc, char** argv) { return runMatchjudgeFeatures(argc, argv); }
