#pragma once

// CSV text as RFC 4180 has it, for every CSV file the programs write or
// read back (evidence.csv, the report's files).
//
// Writing: a field holding a comma, a double quote, CR or LF is enclosed in
// double quotes, its double quotes doubled; every record ends in CR LF.
//
// Reading: records end in CR LF or LF; a field may be enclosed in double
// quotes and then hold commas, line breaks and doubled double quotes. Any
// other double quote, text after a closing quote, and a CR that does not
// end a record are faults. Nothing after the last line end makes no record.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

std::string csvField(const std::string& text);
// The fields joined by commas, with the record's CR LF.
std::string csvRecord(const std::vector<std::string>& fields);

struct CsvRecord {
  std::vector<std::string> fields;
  std::size_t line = 0;  // 1-based line where the record starts
};

// Where text stops being RFC 4180.
struct CsvFault {
  std::size_t line = 0;         // 1-based
  std::string what;             // e.g. "a quoted field is not closed"
  std::size_t recordStart = 0;  // offset of the record it is in
};

struct CsvText {
  // The records up to the first fault. The last one may lack its line end.
  std::vector<CsvRecord> records;
  // The text ends inside the last record, with no line end after it: a last
  // line without its end, or a write cut short.
  bool lastRecordUnended = false;
  // The first fault; reading stops there. A quoted field left open at the
  // end of the text is one, and its record is the last, unended one.
  std::optional<CsvFault> fault;
};

CsvText readCsv(std::string_view text);
