/*
 * Turns the text of evidence.csv into one EvidenceRow per landmark, system and ordered image pair.
 * The header is mapped from column name to position first, and a RowReader then fetches each
 * record's fields by name and converts them, throwing a ReportError with file and line on a bad
 * value. Rows taken back are dropped, and a later row for a pair replaces the earlier one in
 * place.
 */
#include "report/evidence_reader.h"

#include <algorithm>

#include <charconv>
#include <map>
#include <tuple>

#include "evidence/evidence_log.h"
#include "features/feature_system.h"
#include "report/csv_records.h"
#include "report/judgements.h"
#include "report/results_file_reader.h"

namespace fs = std::filesystem;

namespace {

// Checked against the header before any row is read, so that the lookups by name in RowReader
// cannot miss. A column read there must also be listed here.
const std::vector<std::string> neededColumns = {
    "landmark",         "system",         "row_image",      "column_image",
    "filtered_matches", "ransac_threshold_px", "homography_inliers", "gt_correct_1px",
    "gt_correct_3px",   "gt_correct_5px", "answer",         "taken_back"};

// Keeps references only, so the record, the column map and the label must outlive the reader;
// parseEvidence makes a new one for each record.
class RowReader {
 public:
  RowReader(const CsvRecord& record, const std::map<std::string, size_t>& columnOf,
            const std::string& fileLabel)
      : record(record), columnOf(columnOf), fileLabel(fileLabel) {}

  const std::string& text(const std::string& column) const {
    return record.fields[columnOf.at(column)];
  }

  std::optional<long> optionalCount(const std::string& column) const {
    const std::string& field = text(column);
    // An empty field means the value was not recorded, which is kept apart from a recorded 0.
    if (field.empty()) return std::nullopt;
    long value = 0;
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
    // from_chars stops at the first character that does not fit, so the end must be checked too:
    // "12x" yields 12 but leaves the x unread and is refused.
    if (error != std::errc() || end != field.data() + field.size() || value < 0)
      fail(column + " is " + quotedExcerpt(field) + " where a count was expected");
    return value;
  }

  long count(const std::string& column) const {
    const std::optional<long> value = optionalCount(column);
    // fail does not return, so the dereference below is reached only with a value.
    if (!value) fail(column + " is empty where a count was expected");
    return *value;
  }

  double number(const std::string& column) const {
    const std::string& field = text(column);
    size_t used = 0;
    double value = 0;
    try {
      value = std::stod(field, &used);
    } catch (const std::exception&) {
      // npos never equals the size of a field, so a failed conversion ends in the same message as
      // trailing characters do.
      used = std::string::npos;
    }
    if (used != field.size() || field.empty())
      fail(column + " is " + quotedExcerpt(field) + " where a number was expected");
    return value;
  }

  bool flag(const std::string& column) const {
    const std::string& field = text(column);
    if (field != "0" && field != "1")
      fail(column + " is " + quotedExcerpt(field) + " where 1 or 0 was expected");
    return field == "1";
  }

  [[noreturn]] void fail(const std::string& message) const {
    throw ReportError(fileLabel + ":" + std::to_string(record.line) + ": " + message);
  }

 private:
  const CsvRecord& record;
  const std::map<std::string, size_t>& columnOf;
  const std::string& fileLabel;
};

}  // namespace

double EvidenceRow::inlierRatio() const {
  // Keeps the division below from dividing by zero and from reading an absent count.
  if (filteredMatches == 0 || !homographyInliers) return 0;
  return static_cast<double>(*homographyInliers) / static_cast<double>(filteredMatches);
}

std::vector<EvidenceRow> parseEvidence(const std::string& text, const std::string& fileLabel,
                                       const std::vector<std::string>& systems) {
  const std::vector<CsvRecord> records = parseCsvRecords(text, fileLabel);
  if (records.empty()) throw ReportError(fileLabel + ": empty, without even its header");
  std::map<std::string, size_t> columnOf;
  // emplace keeps the first position when a column name occurs twice.
  for (size_t i = 0; i < records[0].fields.size(); ++i) columnOf.emplace(records[0].fields[i], i);
  for (const std::string& column : neededColumns)
    if (!columnOf.count(column))
      throw ReportError(fileLabel + ":1: the header has no column " + column);

  std::vector<EvidenceRow> rows;
  std::map<std::tuple<std::string, int, std::string, std::string>, size_t> indexOfPair;
  for (size_t r = 1; r < records.size(); ++r) {
    const RowReader reader(records[r], columnOf, fileLabel);
    // Must come before any field is read, because text() indexes the record by the header's
    // positions and a short record would be read past its end.
    if (records[r].fields.size() != records[0].fields.size())
      reader.fail(std::to_string(records[r].fields.size()) + " fields where the header has " +
                  std::to_string(records[0].fields.size()));
    // Skipped before the pair is looked up, so a taken-back row does not replace an earlier row of
    // the same pair.
    if (reader.flag("taken_back")) continue;
    EvidenceRow row;
    row.landmark = reader.text("landmark");
    const auto named = std::find(systems.begin(), systems.end(), reader.text("system"));
    if (named == systems.end())
      reader.fail("unknown system name " + quotedExcerpt(reader.text("system")) + ", which the folder does not judge");
    // The position in systems becomes the index, so whoever uses the rows must hold the same list
    // in the same order.
    row.system = static_cast<int>(named - systems.begin());
    row.rowImage = reader.text("row_image");
    row.columnImage = reader.text("column_image");
    row.filteredMatches = reader.count("filtered_matches");
    row.ransacThresholdPx = reader.number("ransac_threshold_px");
    row.homographyInliers = reader.optionalCount("homography_inliers");
    row.groundTruthCorrect = {reader.optionalCount("gt_correct_1px"),
                              reader.optionalCount("gt_correct_3px"),
                              reader.optionalCount("gt_correct_5px")};
    row.isMatch = reader.flag("answer");
    // A pair answered again (after a resume, say) keeps its last answer.
    const auto key = std::make_tuple(row.landmark, row.system, row.rowImage, row.columnImage);
    // rows.size() is the place the row will take if the pair is new. Otherwise emplace leaves the
    // map alone and earlier points to the pair's existing place, so the order of first appearance
    // is kept.
    const auto [earlier, added] = indexOfPair.emplace(key, rows.size());
    if (added)
      rows.push_back(std::move(row));
    else
      rows[earlier->second] = std::move(row);
  }
  return rows;
}

std::optional<std::vector<EvidenceRow>> readEvidenceFile(const fs::path& folder,
                                                         const std::vector<std::string>& systems) {
  const fs::path path = EvidenceLog::pathIn(folder.string());
  std::error_code error;
  const fs::file_status status = fs::status(path, error);
  if (!fs::exists(status)) return std::nullopt;
  // Something else under that name, such as a directory, is an error and not the same as having no
  // evidence.
  if (!fs::is_regular_file(status)) throw ReportError(path.string() + ": not a regular file");
  return parseEvidence(readWholeFile(path), path.string(), systems);
}
