/*
 * Builds two console tables as strings. For the summary, cellsOf turns each row into one string
 * per entry of columns, and summaryTable pads these to the widest cell of their column, so all
 * lines are made before the first is written. The evidence table is streamed with fixed field
 * widths instead. Both show an empty share as "-".
 */
#include "report/summary_table.h"

#include <algorithm>
#include <iomanip>
#include <sstream>

namespace {

const std::string columnGap = "  ";
const std::string overAllLandmarksLabel = "all landmarks";
const std::string noShare = "-";
const std::string emptyLandmark = "\"\"";
const std::string ellipsis = "...";
constexpr size_t maxLandmarkWidth = 40;  // in code points, an ellipsis included
constexpr int percentDecimals = 1;

enum class Align { left, right };

struct Column {
  std::string title;
  Align align;
};

// The order is that in which cellsOf fills its cells. A column added here needs its value there
// too, because summaryTable reads columns.size() cells from every line.
const std::vector<Column> columns = {
    {"landmark", Align::left},
    {"system", Align::left},
    {"pairs judged", Align::right},
    {"judged a match", Align::right},
    {"share", Align::right},
    {"share over distinct", Align::right},
    {"Wilson 95%", Align::left},
    {"cluster 95%", Align::left},
    {"macro over landmarks", Align::right},
    {"macro cluster 95%", Align::left},
    {"symmetry agreement", Align::right},
};

// Continuation bytes in UTF-8 have the top bits 10; any other byte counts as a start.
bool startsCodePoint(char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }

// Width on the console: one column per UTF-8 code point.
size_t displayWidth(const std::string& text) {
  return std::count_if(text.begin(), text.end(), startsCodePoint);
}

// A landmark name as the table shows it. Names come from file names, so
// control characters such as a line break become "?", the empty name is
// shown as "" and a long name is cut short, leaving its start.
std::string shownLandmark(const std::string& name) {
  if (name.empty()) return emptyLandmark;
  const bool cut = displayWidth(name) > maxLandmarkWidth;
  // A name of 41 code points keeps 37 and gets three dots, 40 in all; one of 40 stays whole.
  const size_t keptWidth = cut ? maxLandmarkWidth - ellipsis.size() : maxLandmarkWidth;
  std::string shown;
  size_t width = 0;
  for (char c : name) {
    // Stops at the first byte of the code point that is too many, so the last one kept has all its
    // bytes.
    if (startsCodePoint(c) && ++width > keptWidth) break;
    const auto byte = static_cast<unsigned char>(c);
    shown += byte < 0x20 || byte == 0x7f ? '?' : c;
  }
  return cut ? shown + ellipsis : shown;
}

std::string percent(std::optional<double> share) {
  if (!share) return noShare;
  std::ostringstream text;
  text << std::fixed << std::setprecision(percentDecimals) << *share * 100 << '%';
  return text.str();
}

// The bounds are percentages without a sign: 0.25 to 0.5 gives "[25.0, 50.0]".
std::string interval(std::optional<ShareInterval> range) {
  if (!range) return noShare;
  std::ostringstream text;
  text << std::fixed << std::setprecision(percentDecimals) << '[' << range->low * 100 << ", "
       << range->high * 100 << ']';
  return text.str();
}

// "9", or "4 of 81" for a block in progress.
std::string pairsJudged(const JudgementCounts& counts) {
  const std::string judged = std::to_string(counts.pairsJudged);
  return counts.pairsJudged == counts.pairsTotal
             ? judged
             : judged + " of " + std::to_string(counts.pairsTotal);
}

std::vector<std::string> cellsOf(const SummaryRow& row) {
  std::vector<std::string> cells = {
      row.overAllLandmarks ? overAllLandmarksLabel : shownLandmark(row.landmark),
      row.systemName};
  // Without counts the status stands under "pairs judged" and resize fills the remaining columns
  // with "-". Returning here also keeps the empty counts from being dereferenced.
  if (!row.counts) {
    cells.push_back(blockStatusName(row.status));
    cells.resize(columns.size(), noShare);
    return cells;
  }
  const JudgementCounts& counts = *row.counts;
  // Nine cells after the two above, in the order of columns. On a single landmark's row the
  // cluster and macro cells are blank rather than "-": they do not apply there, whereas "-" means
  // nothing to count.
  cells.insert(cells.end(),
               {pairsJudged(counts), std::to_string(counts.pairsMatched), percent(counts.share()),
                percent(counts.distinctShare()), interval(counts.distinctShareInterval()),
                row.overAllLandmarks ? interval(row.distinctShareCluster) : "",
                row.overAllLandmarks ? percent(row.macroDistinctShare) : "",
                row.overAllLandmarks ? interval(row.macroDistinctShareCluster) : "",
                percent(counts.symmetryAgreement())});
  return cells;
}

}  // namespace

std::string summaryTable(const std::vector<SummaryRow>& rows) {
  std::vector<std::string> titles;
  for (const Column& column : columns) titles.push_back(column.title);
  std::vector<std::vector<std::string>> lines = {titles};
  for (const SummaryRow& row : rows) lines.push_back(cellsOf(row));

  std::vector<size_t> widths(columns.size(), 0);
  for (const auto& line : lines)
    for (size_t i = 0; i < columns.size(); ++i)
      widths[i] = std::max(widths[i], displayWidth(line[i]));
  // Eleven columns have ten gaps of two blanks, 20 in all.
  size_t tableWidth = columnGap.size() * (columns.size() - 1);
  for (size_t width : widths) tableWidth += width;
  const std::string rule = std::string(tableWidth, '-') + "\n";

  std::string table;
  // lines[l] shows rows[l - 1], as the titles come first. The test for l == 1 keeps rows[l - 2]
  // within bounds, and if the very first row is already an overall one, only a single rule is
  // written.
  for (size_t l = 0; l < lines.size(); ++l) {
    // Rules under the titles and above the rows over all landmarks.
    const bool firstOverall =
        l > 0 && rows[l - 1].overAllLandmarks && (l == 1 || !rows[l - 2].overAllLandmarks);
    if (l == 1 || firstOverall) table += rule;
    std::string text;
    for (size_t i = 0; i < columns.size(); ++i) {
      // Padded by code points, not bytes, or names with accents would shift their line. widths
      // holds the maximum, so the difference cannot fall below zero.
      const std::string padding(widths[i] - displayWidth(lines[l][i]), ' ');
      if (i > 0) text += columnGap;
      text += columns[i].align == Align::left ? lines[l][i] + padding : padding + lines[l][i];
    }
    text.erase(text.find_last_not_of(' ') + 1);
    table += text + "\n";
  }
  return table;
}

std::string evidenceTable(const std::vector<SystemEvidence>& systems, const VerificationRule& rule) {
  std::ostringstream text;
  text << "Verdict against geometric verification (pairs of distinct images; verified: homography "
          "inliers at least "
       << rule.minInlierRatio << " of the filtered matches and at least " << rule.minInliers
       << "):\n";
  // Spaced by hand to match the widths set below: 8, 10, 8 and 14, two blanks, then 14, 8 and 8.
  // Change them together.
  text << "system  verdict   verified  not verified  accuracy 1px  3px     5px     (ground-truth "
          "pairs)\n";
  for (const SystemEvidence& system : systems) {
    for (const bool isMatch : {true, false}) {
      const VerdictEvidence& verdict = isMatch ? system.match : system.mismatch;
      // setw holds for one output only, while left and right last until changed, so each group
      // sets its alignment anew.
      text << std::left << std::setw(8) << system.systemName << std::setw(10)
           << (isMatch ? "match" : "mismatch") << std::right << std::setw(8) << verdict.verified
           << std::setw(14) << verdict.pairs - verdict.verified << "  ";
      // The first accuracy is wider because its title is "accuracy 1px".
      for (size_t t = 0; t < verdict.meanAccuracy.size(); ++t)
        text << std::left << std::setw(t == 0 ? 14 : 8) << percent(verdict.meanAccuracy[t]);
      text << "(" << verdict.groundTruthPairs << ")\n";
    }
  }
  return text.str();
}
