/*
 * Writes CSV records and reads them back. readCsv passes over the text once: each turn of its
 * inner loop takes one field, each turn of the outer loop one record, and a fault ends both while
 * the records before it are kept.
 */
#include "results/csv.h"

namespace {

constexpr char fieldSeparator = ',';
constexpr char quote = '"';
constexpr const char* recordEnd = "\r\n";

}  // namespace

std::string csvField(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string field(1, quote);
  // The text a"b is written as "a""b".
  for (const char c : text) {
    if (c == quote) field += quote;
    field += c;
  }
  return field + quote;
}

std::string csvRecord(const std::vector<std::string>& fields) {
  std::string record;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) record += fieldSeparator;
    record += csvField(fields[i]);
  }
  return record + recordEnd;
}

CsvText readCsv(std::string_view text) {
  CsvText csv;
  // Counts LF alone, also within quoted fields, so CR LF is one line.
  std::size_t line = 1;
  std::size_t i = 0;
  const auto fail = [&](std::size_t at, const char* what, std::size_t recordStart) {
    csv.fault = CsvFault{at, what, recordStart};
  };
  while (i < text.size() && !csv.fault) {
    CsvRecord record;
    record.line = line;
    const std::size_t recordStart = i;
    // A record has at least one field; an empty line gives a single empty one.
    record.fields.emplace_back();
    for (;;) {
      if (i < text.size() && text[i] == quote) {
        const std::size_t quoteLine = line;
        bool closed = false;
        for (++i; i < text.size(); ++i) {
          if (text[i] == quote) {
            // Of a doubled quote one is kept; a single one closes the field.
            if (i + 1 < text.size() && text[i + 1] == quote) {
              record.fields.back() += quote;
              ++i;
              continue;
            }
            ++i;
            closed = true;
            break;
          }
          if (text[i] == '\n') ++line;
          record.fields.back() += text[i];
        }
        if (!closed) {
          // Reports the line of the opening quote, not the end of the text.
          fail(quoteLine, "a quoted field is not closed", recordStart);
          csv.lastRecordUnended = true;
          break;
        }
        if (i < text.size() && text[i] != fieldSeparator && text[i] != '\r' && text[i] != '\n') {
          fail(line, "text after a quoted field", recordStart);
          break;
        }
      } else {
        while (i < text.size() && text[i] != fieldSeparator && text[i] != '\n' && text[i] != '\r') {
          if (text[i] == quote) break;
          record.fields.back() += text[i++];
        }
        if (i < text.size() && text[i] == quote) {
          fail(line, "a double quote inside an unquoted field", recordStart);
          break;
        }
      }
      if (i < text.size() && text[i] == fieldSeparator) {
        ++i;
        // Added before anything is read, so "a," has two fields, the second empty.
        record.fields.emplace_back();
        continue;
      }
      // A CR as the very last byte still leaves the record unended.
      if (i < text.size() && text[i] == '\r') ++i;
      if (i >= text.size()) {
        csv.lastRecordUnended = true;
      } else if (text[i] != '\n') {
        fail(line, "a carriage return inside a field", recordStart);
      } else {
        ++i;
        ++line;
      }
      break;
    }
    // A faulty record is dropped, unless the text ended inside its quoted field.
    if (!csv.fault || csv.lastRecordUnended) csv.records.push_back(std::move(record));
  }
  return csv;
}
