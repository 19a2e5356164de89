/*
 * Turns judgements, summaries, agreement statistics and evidence into CSV text, and puts a
 * finished set of files in place as one folder. The CSV builders only compose strings, sharing
 * number and answerField for their fields; the disk is not touched until writeReportFolder gets
 * the contents. That function checks the target, writes everything into a staging folder beside it
 * and then swaps the two by renaming, so the target name does not show a half-written report.
 * isReportFileName links one run to the next: it decides which existing folder a later run may
 * replace.
 */
#include "report/report_writer.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

const std::string stagingFolderPrefix = ".report-";
// The attempts are numbered 0 to 99 within one process id.
constexpr int maxStagingAttempts = 100;
const std::string stagingOldSuffix = "-old";
// pagePngName builds names from this prefix and suffix and isReportFileName recognises them by the
// same two. Changing either makes reports already on disk count as foreign folders, which are then
// not replaced.
const std::string pagePngPrefix = "summary-page-";
const std::string pagePngSuffix = ".png";
// Every fixed file name a report holds, and those earlier versions wrote
// ("summary.png", all pages in one image), so that their reports are
// replaced too.
const std::vector<std::string> reportFileNames = {
    "judgements.csv", "summary.csv", "summary.pdf",   "summary.svg",       "figure.pdf",
    "figure.svg",     "figure.png",  "agreement.csv", "disagreements.csv", "evidence.csv",
    "summary.png"};

// Statistics such as kappa come out of subtractions of equal terms as
// -2.5e-16 where they are 0; nothing the report computes means anything
// below 1e-12, so such remainders are written as 0.
constexpr double roundingNoise = 1e-12;

// An absent value becomes an empty field, which keeps it apart from a real 0. The stream's default
// precision gives six significant digits, so 2/3 is written as 0.666667.
std::string number(std::optional<double> value) {
  if (!value) return "";
  std::ostringstream text;
  text << (std::abs(*value) < roundingNoise ? 0.0 : *value);
  return text.str();
}

// Unjudged is an empty field and not "0", which would count as a mismatch.
std::string answerField(Answer answer) {
  if (answer == Answer::unjudged) return "";
  return answer == Answer::match ? "1" : "0";
}

// A new folder named after the process, so that two reports of the same
// folder at once cannot share it. Made with the usual permissions, unlike
// mkdtemp's owner-only ones, since it becomes the report folder.
fs::path makeStagingFolder(const fs::path& parent) {
  // create_directory returns false without an error when the folder is already there, such as a
  // leftover of an earlier process with the same id. Only then does the loop go on: after
  // ".report-4242-0" it tries ".report-4242-1". A real error, such as a parent that cannot be
  // written, throws at once, since another number would not help.
  for (int attempt = 0; attempt < maxStagingAttempts; ++attempt) {
    const fs::path staging = parent / (stagingFolderPrefix + std::to_string(getpid()) + "-" +
                                              std::to_string(attempt));
    std::error_code error;
    if (fs::create_directory(staging, error)) return staging;
    if (error)
      throw ReportError(parent.string() + ": cannot create a folder in it: " + error.message());
  }
  throw ReportError(parent.string() + ": cannot create a folder in it: too many leftover " +
                    stagingFolderPrefix + "* folders");
}

void writeFile(const fs::path& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
  // Closing flushes the buffer, so a full disk may show only here; the stream is therefore tested
  // after close and not after write.
  out.close();
  if (!out) throw ReportError(path.string() + ": cannot be written");
}

// Moves staging to target, moving an earlier target aside first and
// removing it once staging is in place.
void replaceFolder(const fs::path& staging, const fs::path& target) {
  std::error_code error;
  const bool earlierExists = fs::exists(fs::symlink_status(target));
  // += appends to the name itself, where / would make a path inside staging: ".report-4242-0"
  // gives ".report-4242-0-old". The earlier report thus waits in the same parent folder, and each
  // move is a plain rename there.
  fs::path earlier = staging;
  earlier += stagingOldSuffix;
  if (earlierExists) {
    fs::rename(target, earlier, error);
    if (error) throw ReportError(target.string() + ": cannot be replaced: " + error.message());
  }
  fs::rename(staging, target, error);
  if (error) {
    std::error_code ignored;
    // Puts the earlier report back under its name. The outcome is ignored because the error worth
    // reporting is the one that stopped the new report. The staging folder stays for the caller to
    // remove.
    if (earlierExists) fs::rename(earlier, target, ignored);
    throw ReportError(target.string() + ": cannot be written: " + error.message());
  }
  // The new report is in place by now, so a failure to delete the old one does not fail the run;
  // it can leave an "-old" folder behind.
  if (earlierExists) fs::remove_all(earlier, error);
}

// Throws unless target is absent or may be replaced.
void checkReplaceable(const fs::path& target) {
  std::error_code error;
  // symlink_status looks at the link itself, so a symbolic link is refused below as not a folder,
  // even when it points to one.
  const fs::file_status status = fs::symlink_status(target, error);
  if (!fs::exists(status)) return;
  if (!fs::is_directory(status))
    throw ReportError(target.string() + ": exists and is not a folder; the report needs a folder");
  // One foreign entry is enough to refuse, and a sub-folder counts as one whatever its name, since
  // only regular files pass. An empty folder has no entry to object to and may be replaced.
  for (const fs::directory_entry& entry : fs::directory_iterator(target, error)) {
    const std::string name = entry.path().filename().string();
    const bool reportFile = entry.is_regular_file() && isReportFileName(name);
    if (!reportFile)
      throw ReportError(target.string() + ": exists and holds " + quotedExcerpt(name) +
                        ", which is not part of a report; move it away, or give a new folder or "
                        "an earlier report's with --out");
  }
  if (error) throw ReportError(target.string() + ": cannot be listed: " + error.message());
}

}  // namespace

std::string judgementsCsv(const std::vector<RaterResults>& raters) {
  std::string csv =
      csvRecord({"landmark", "system", "row_image", "column_image", "answer", "rater"});
  for (const RaterResults& rater : raters) {
    for (const LandmarkJudgements& landmark : rater.landmarks) {
      for (size_t system = 0; system < landmark.systems.size(); ++system) {
        // A system's block without answers has no matrix to read; it gives no records.
        if (!landmark.answers[system]) continue;
        // The matrix is square, with rows and columns both indexed like imageNames, so one size
        // bounds both loops. The diagonal is written too: an image against itself is a record here
        // if it was judged.
        const AnswerMatrix& answers = *landmark.answers[system];
        for (size_t row = 0; row < answers.size(); ++row)
          for (size_t column = 0; column < answers.size(); ++column)
            if (answers[row][column] != Answer::unjudged)
              csv += csvRecord({landmark.name, landmark.systems[system],
                                 landmark.imageNames[row], landmark.imageNames[column],
                                 answerField(answers[row][column]), rater.rater});
      }
    }
  }
  return csv;
}

std::string summaryCsv(const std::vector<RaterSummary>& summaries, const BootstrapPlan& plan) {
  // The enumerators are indexes into fields and must stay in the order of header below, name for
  // name. columnCount comes last, so that it equals the number of columns, 27. A new column needs
  // an entry at the same place in both lists.
  enum Column {
    scope, landmark, system, status, pairsJudged, pairsMatched, share, distinctShare,
    symmetryAgreement, pairsTotal, shareWilsonLow, shareWilsonHigh, distinctPairsJudged,
    distinctPairsMatched, distinctShareWilsonLow, distinctShareWilsonHigh, macroDistinctShare,
    landmarksAveraged, rater, shareClusterLow, shareClusterHigh, distinctShareClusterLow,
    distinctShareClusterHigh, macroClusterLow, macroClusterHigh, bootstrapResamples,
    bootstrapSeed, columnCount
  };
  // The columns of earlier versions keep their places; the bootstrap's follow.
  const std::vector<std::string> header = {"scope",
                                           "landmark",
                                           "system",
                                           "status",
                                           "pairs_judged",
                                           "pairs_matched",
                                           "share",
                                           "distinct_share",
                                           "symmetry_agreement",
                                           "pairs_total",
                                           "share_wilson_low",
                                           "share_wilson_high",
                                           "distinct_pairs_judged",
                                           "distinct_pairs_matched",
                                           "distinct_share_wilson_low",
                                           "distinct_share_wilson_high",
                                           "macro_distinct_share",
                                           "landmarks_averaged",
                                           "rater",
                                           "share_cluster_low",
                                           "share_cluster_high",
                                           "distinct_share_cluster_low",
                                           "distinct_share_cluster_high",
                                           "macro_distinct_share_cluster_low",
                                           "macro_distinct_share_cluster_high",
                                           "bootstrap_resamples",
                                           "bootstrap_seed"};
  // Takes only the index of the low end and writes the high end to the next column, so each Low
  // enumerator must be followed directly by its High: shareWilsonLow is 10 and shareWilsonHigh 11.
  // Without an interval both fields stay empty.
  const auto intervalInto = [](std::vector<std::string>& fields, int low,
                               const std::optional<ShareInterval>& interval) {
    if (!interval) return;
    fields[low] = number(interval->low);
    fields[low + 1] = number(interval->high);
  };
  std::string csv = csvRecord(header);
  for (const RaterSummary& summary : summaries) {
    for (const SummaryRow& row : summary.rows) {
      // Every field starts empty, so whatever is not set below comes out as an empty field and the
      // record still has all its columns.
      std::vector<std::string> fields(columnCount);
      fields[scope] = row.overAllLandmarks ? "all landmarks" : "landmark";
      fields[landmark] = row.landmark;
      fields[system] = row.systemName;
      fields[status] = blockStatusName(row.status);
      if (row.pairsTotal > 0) fields[pairsTotal] = std::to_string(row.pairsTotal);
      // Without counts the judged and matched numbers stay empty instead of reading 0, which would
      // look like a block that was counted.
      if (row.counts) {
        const JudgementCounts& counts = *row.counts;
        fields[pairsJudged] = std::to_string(counts.pairsJudged);
        fields[pairsMatched] = std::to_string(counts.pairsMatched);
        fields[share] = number(counts.share());
        fields[distinctShare] = number(counts.distinctShare());
        fields[symmetryAgreement] = number(counts.symmetryAgreement());
        intervalInto(fields, shareWilsonLow, counts.shareInterval());
        fields[distinctPairsJudged] = std::to_string(counts.distinctPairsJudged);
        fields[distinctPairsMatched] = std::to_string(counts.distinctPairsMatched);
        intervalInto(fields, distinctShareWilsonLow, counts.distinctShareInterval());
      }
      // The macro average, the cluster intervals and the bootstrap settings belong to rows over
      // all landmarks; a single landmark's row leaves these columns empty.
      if (row.overAllLandmarks) {
        fields[macroDistinctShare] = number(row.macroDistinctShare);
        fields[landmarksAveraged] = std::to_string(row.landmarksAveraged);
        intervalInto(fields, shareClusterLow, row.shareCluster);
        intervalInto(fields, distinctShareClusterLow, row.distinctShareCluster);
        intervalInto(fields, macroClusterLow, row.macroDistinctShareCluster);
        fields[bootstrapResamples] = std::to_string(plan.resamples);
        fields[bootstrapSeed] = std::to_string(plan.seed);
      }
      fields[rater] = summary.rater;
      csv += csvRecord(fields);
    }
  }
  return csv;
}

std::string agreementCsv(const std::vector<AgreementRow>& rows, const BootstrapPlan& plan) {
  std::string csv = csvRecord({"system", "measure", "rater_a", "rater_b", "items", "value",
                                "cluster_low", "cluster_high", "bootstrap_resamples",
                                "bootstrap_seed"});
  for (const AgreementRow& row : rows) {
    const std::optional<ShareInterval>& interval = row.cluster;
    // raters[0] and raters[1] are read only for a pairwise row, which must therefore hold at least
    // two names. The bootstrap settings are repeated in each record, also where the interval is
    // empty.
    csv += csvRecord({row.systemName, row.measure, row.pairwise ? row.raters[0] : "",
                       row.pairwise ? row.raters[1] : "", std::to_string(row.agreement.items),
                       number(row.agreement.value), interval ? number(interval->low) : "",
                       interval ? number(interval->high) : "", std::to_string(plan.resamples),
                       std::to_string(plan.seed)});
  }
  return csv;
}

std::string disagreementsCsv(const std::vector<std::string>& raters,
                             const std::vector<Disagreement>& disagreements) {
  std::vector<std::string> header = {"landmark", "system", "row_image", "column_image",
                                     "self_pair"};
  // One column per rater follows the five fixed ones, so two raters make seven columns. Each
  // disagreement must carry its answers in the order and number of raters; nothing here compares
  // the two.
  header.insert(header.end(), raters.begin(), raters.end());
  std::string csv = csvRecord(header);
  for (const Disagreement& disagreement : disagreements) {
    std::vector<std::string> fields = {
        disagreement.landmark, disagreement.systemName, disagreement.rowImage,
        disagreement.columnImage, disagreement.selfPair ? "1" : "0"};
    for (Answer answer : disagreement.answers) fields.push_back(answerField(answer));
    csv += csvRecord(fields);
  }
  return csv;
}

std::string evidenceSummaryCsv(const std::vector<RaterEvidence>& evidence,
                               const VerificationRule& rule) {
  std::string csv = csvRecord({"rater", "system", "verdict", "pairs", "verified",
                                "not_verified", "rule_min_inlier_ratio", "rule_min_inliers",
                                "ransac_threshold_px", "ground_truth_pairs",
                                "mean_accuracy_1px", "mean_accuracy_3px", "mean_accuracy_5px"});
  for (const RaterEvidence& rater : evidence) {
    for (const SystemEvidence& system : rater.systems) {
      // All thresholds of a system share one field, separated by spaces, so that several of them
      // do not change the number of columns.
      std::string thresholds;
      for (double threshold : system.ransacThresholdsPx)
        thresholds += (thresholds.empty() ? "" : " ") + number(threshold);
      // Each system gives two records, match first, even when a verdict has no pairs.
      for (const bool isMatch : {true, false}) {
        const VerdictEvidence& verdict = isMatch ? system.match : system.mismatch;
        csv += csvRecord({rater.rater, system.systemName,
                           isMatch ? "match" : "mismatch", std::to_string(verdict.pairs),
                           std::to_string(verdict.verified),
                           std::to_string(verdict.pairs - verdict.verified),
                           number(rule.minInlierRatio), std::to_string(rule.minInliers),
                           thresholds, std::to_string(verdict.groundTruthPairs),
                           number(verdict.meanAccuracy[0]), number(verdict.meanAccuracy[1]),
                           number(verdict.meanAccuracy[2])});
      }
    }
  }
  return csv;
}

std::string pagePngName(int page, int pageCount) {
  // At least two digits, more when the page count needs them: page 4 of 120 becomes
  // "summary-page-005.png", page 0 of 9 becomes "summary-page-01.png".
  const size_t digits = std::max<size_t>(2, std::to_string(pageCount).size());
  std::string number = std::to_string(page + 1);
  // min keeps the unsigned subtraction from wrapping when the number has more digits than planned,
  // as for a page beyond pageCount; no zeros are added then.
  number.insert(0, digits - std::min(digits, number.size()), '0');
  return pagePngPrefix + number + pagePngSuffix;
}

bool isReportFileName(const std::string& name) {
  if (std::find(reportFileNames.begin(), reportFileNames.end(), name) != reportFileNames.end())
    return true;
  // "summary-page-" digits ".png"
  const size_t affixes = pagePngPrefix.size() + pagePngSuffix.size();
  // The size test asks for at least one character between prefix and suffix, and keeps digitsEnd
  // from falling inside the prefix. rfind from position 0 can match only at the very start.
  if (name.size() <= affixes || name.rfind(pagePngPrefix, 0) != 0) return false;
  const size_t digitsEnd = name.size() - pagePngSuffix.size();
  // The first character that is no digit must be the suffix's dot. In "summary-page-01.png" the
  // digits start at 13 and the dot is at 15, which is digitsEnd; in "summary-page-1a.png" the
  // search stops at 14 and the name is refused.
  return name.compare(digitsEnd, pagePngSuffix.size(), pagePngSuffix) == 0 &&
         name.find_first_not_of("0123456789", pagePngPrefix.size()) == digitsEnd;
}

void writeReportFolder(const fs::path& reportFolder, const std::vector<ReportFile>& files) {
  fs::path target = reportFolder.lexically_normal();
  // "out/" has an empty file name after normalising; its parent path "out" names the folder
  // itself, which the parent and the rename below rely on.
  if (!target.has_filename()) target = target.parent_path();
  // Checked before the staging folder is made, so a refused target leaves nothing behind.
  checkReplaceable(target);
  const fs::path parent = target.has_parent_path() ? target.parent_path() : fs::path(".");
  const fs::path staging = makeStagingFolder(parent);
  try {
    // A file whose name isReportFileName does not accept would make the next run refuse to replace
    // this report, so a new kind of file has to be added there too.
    for (const ReportFile& file : files) writeFile(staging / file.name, file.content);
    replaceFolder(staging, target);
  } catch (...) {
    // Reached when a file could not be written as well as when the swap failed. The removal must
    // not throw, or its error would take the place of the one passed on.
    std::error_code ignored;
    fs::remove_all(staging, ignored);
    throw;
  }
}
