/*
 * Turns an answered pair with its evidence and times into a row of text cells, and reads the pair
 * and its answer back out of such a row. The column table fixes the layout that both directions
 * rely on. A new row starts as not taken back, and marking it later changes just its last cell.
 */
#include "evidence/evidence_csv.h"

#include <array>
#include <charconv>

namespace {

// evidenceRow fills its cells by position in this order, and the index constants below pick them
// out again, so adding or moving a column means changing them together.
constexpr std::array<const char*, 19> columnNames = {
    "landmark",         "system",           "row_image",           "column_image",
    "row_keypoints",    "column_keypoints", "ratio_matches",       "filtered_matches",
    "ransac_threshold_px", "homography_inliers", "fundamental_inliers", "gt_correct_1px",
    "gt_correct_3px",   "gt_correct_5px",   "gt_corner_error_px",  "compute_ms",
    "on_screen_ms",     "answer",           "taken_back"};
constexpr std::size_t landmarkColumn = 0;
constexpr std::size_t systemColumn = 1;
constexpr std::size_t rowImageColumn = 2;
constexpr std::size_t columnImageColumn = 3;
// Counted from the end: with 19 columns, answer is at index 17 and taken_back at 18.
constexpr std::size_t answerColumn = columnNames.size() - 2;
constexpr std::size_t takenBackColumn = columnNames.size() - 1;

constexpr int millisecondDecimals = 3;
constexpr int pixelDecimals = 3;

std::string fixed(double value, int decimals) {
  char text[64];
  // to_chars, unlike printf, ignores the locale that the window's toolkit
  // may set: the decimal separator stays '.'.
  const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
  // A value too long for the buffer, such as 1e100 with its 101 digits, makes to_chars report an
  // error, and to_string then sizes its own string.
  if (result.ec != std::errc()) return std::to_string(value);
  return std::string(text, result.ptr);
}

std::string count(int value) { return std::to_string(value); }

std::string optionalCount(const std::optional<int>& value) { return value ? count(*value) : ""; }

}  // namespace

bool AnsweredPair::operator==(const AnsweredPair& other) const {
  return landmark == other.landmark && system == other.system && rowImage == other.rowImage &&
         columnImage == other.columnImage && isMatch == other.isMatch;
}

const CsvRow& evidenceHeader() {
  static const CsvRow header(columnNames.begin(), columnNames.end());
  return header;
}

CsvRow evidenceRow(const AnsweredPair& pair, const PairEvidence& evidence, const PairTimes& times) {
  CsvRow row = {pair.landmark,
                pair.system,
                pair.rowImage,
                pair.columnImage,
                count(evidence.rowKeypoints),
                count(evidence.columnKeypoints),
                count(evidence.ratioMatches),
                count(evidence.filteredMatches),
                fixed(ransacThresholdPx, pixelDecimals),
                optionalCount(evidence.homographyInliers),
                optionalCount(evidence.fundamentalInliers)};
  const std::optional<GroundTruthEvidence>& truth = evidence.groundTruth;
  // Each radius gets a cell even without ground truth, so the cells after it keep their columns.
  for (std::size_t radius = 0; radius < correctnessRadiiPx.size(); ++radius) {
    row.push_back(truth ? count(truth->correct[radius]) : "");
  }
  // The corner error can be missing although there is ground truth.
  row.push_back(truth && truth->cornerErrorPx ? fixed(*truth->cornerErrorPx, pixelDecimals) : "");
  row.push_back(fixed(times.computeMs, millisecondDecimals));
  row.push_back(fixed(times.onScreenMs, millisecondDecimals));
  row.push_back(pair.isMatch ? "1" : "0");
  row.push_back("0");
  return row;
}

// Writes pair only once both checks have passed, so a rejected row leaves it unchanged. The
// taken_back cell is not looked at; isTakenBack answers for that.
bool answeredPairOfRow(const CsvRow& row, AnsweredPair& pair) {
  if (row.size() != columnNames.size()) return false;
  const std::string& answer = row[answerColumn];
  if (answer != "1" && answer != "0") return false;
  pair = {row[landmarkColumn], row[systemColumn], row[rowImageColumn], row[columnImageColumn], answer == "1"};
  return true;
}

// A row too short to have this cell makes at() throw std::out_of_range.
void setTakenBack(CsvRow& row, bool takenBack) { row.at(takenBackColumn) = takenBack ? "1" : "0"; }

bool isTakenBack(const CsvRow& row) { return row.at(takenBackColumn) == "1"; }
