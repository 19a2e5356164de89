#pragma once

#include <string>
#include <vector>

#include "results/csv.h"

// Reads the CSV text of a file the report reads back (results/csv.h). A
// byte-order mark at the start is skipped, and so is a last line end.
// fileLabel names the file in error messages, which read
// "fileLabel:line: what is wrong" and quote at most a short excerpt.
std::vector<CsvRecord> parseCsvRecords(const std::string& text, const std::string& fileLabel);
