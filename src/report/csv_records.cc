#include "report/csv_records.h"

#include "report/judgements.h"
#include "results/text_excerpt.h"

std::vector<CsvRecord> parseCsvRecords(const std::string& whole, const std::string& fileLabel) {
  const std::string_view text = withoutByteOrderMark(whole);
  std::vector<CsvRecord> records;
  size_t line = 1;
  size_t i = 0;
  auto fail = [&](size_t at, const std::string& message, size_t from) {
    const size_t lineEnd = text.find('\n', from);
    throw ReportError(fileLabel + ":" + std::to_string(at) + ": " + message + ": \"" +
                      printableExcerpt(text.substr(from, lineEnd - from)) + "\"");
  };
  while (i < text.size()) {
    CsvRecord record;
    record.line = line;
    const size_t recordStart = i;
    record.fields.emplace_back();
    while (true) {
      if (i < text.size() && text[i] == '"') {
        const size_t quoteLine = line;
        for (++i;; ++i) {
          if (i >= text.size()) fail(quoteLine, "a quoted field is not closed", recordStart);
          if (text[i] == '"') {
            if (i + 1 < text.size() && text[i + 1] == '"') {
              record.fields.back() += '"';
              ++i;
              continue;
            }
            ++i;
            break;
          }
          if (text[i] == '\n') ++line;
          record.fields.back() += text[i];
        }
        if (i < text.size() && text[i] != ',' && text[i] != '\r' && text[i] != '\n')
          fail(line, "text after a quoted field", recordStart);
      } else {
        while (i < text.size() && text[i] != ',' && text[i] != '\n' && text[i] != '\r') {
          if (text[i] == '"') fail(line, "a double quote inside an unquoted field", recordStart);
          record.fields.back() += text[i++];
        }
      }
      if (i < text.size() && text[i] == ',') {
        ++i;
        record.fields.emplace_back();
        continue;
      }
      if (i < text.size() && text[i] == '\r') ++i;
      if (i < text.size() && text[i] != '\n') fail(line, "a carriage return inside a field", recordStart);
      if (i < text.size()) ++i, ++line;
      break;
    }
    records.push_back(std::move(record));
  }
  return records;
}
