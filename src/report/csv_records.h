#pragma once

#include <string>
#include <vector>

// Reads RFC 4180 text: records end in "\r\n" or "\n", a field may be
// enclosed in double quotes and then hold commas, line breaks and doubled
// double quotes. A byte-order mark at the start is skipped, and so is a
// last line end. fileLabel names the file in error messages, which read
// "fileLabel:line: what is wrong" and quote at most a short excerpt.
struct CsvRecord {
  std::vector<std::string> fields;
  size_t line = 0;  // 1-based line where the record starts
};

std::vector<CsvRecord> parseCsvRecords(const std::string& text, const std::string& fileLabel);
