/*
 * Splits CSV text with readCsv and turns a fault it reports into a ReportError that quotes the
 * first line of the faulty record.
 */
#include "report/csv_records.h"

#include "report/judgements.h"
#include "results/text_excerpt.h"

std::vector<CsvRecord> parseCsvRecords(const std::string& whole, const std::string& fileLabel) {
  const std::string_view text = withoutByteOrderMark(whole);
  CsvText csv = readCsv(text);
  if (csv.fault) {
    const CsvFault& fault = *csv.fault;
    const size_t lineEnd = text.find('\n', fault.recordStart);
    // Without a further line end, substr simply stops at the end of the text.
    throw ReportError(fileLabel + ":" + std::to_string(fault.line) + ": " + fault.what + ": \"" +
                      printableExcerpt(text.substr(fault.recordStart, lineEnd - fault.recordStart)) + "\"");
  }
  return std::move(csv.records);
}
