#pragma once

// matchjudge-features SYSTEM IMAGE OUT.yml: one feature system on one
// image, written to a file. Returns the process exit status.
int runMatchjudgeFeatures(int argc, char** argv);
