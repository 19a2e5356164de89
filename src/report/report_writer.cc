#include "report/report_writer.h"

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

const std::string recordEnd = "\r\n";
const std::string stagingFolderPrefix = ".report-";
constexpr int maxStagingAttempts = 100;
const std::string stagingOldSuffix = "-old";

std::string joinRecord(const std::vector<std::string>& fields) {
  std::string record;
  for (size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) record += ',';
    record += csvField(fields[i]);
  }
  return record + recordEnd;
}

std::string number(std::optional<double> value) {
  if (!value) return "";
  std::ostringstream text;
  text << *value;
  return text.str();
}

std::string answerField(Answer answer) {
  if (answer == Answer::unjudged) return "";
  return answer == Answer::match ? "1" : "0";
}

std::string systemField(const AgreementRow& row) {
  return row.systemName;
}

// A new folder named after the process, so that two reports of the same
// folder at once cannot share it. Made with the usual permissions, unlike
// mkdtemp's owner-only ones, since it becomes the report folder.
fs::path makeStagingFolder(const fs::path& parent) {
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
  out.close();
  if (!out) throw ReportError(path.string() + ": cannot be written");
}

// Moves staging to target, moving an earlier target aside first and
// removing it once staging is in place.
void replaceFolder(const fs::path& staging, const fs::path& target) {
  std::error_code error;
  const bool earlierExists = fs::exists(fs::symlink_status(target));
  fs::path earlier = staging;
  earlier += stagingOldSuffix;
  if (earlierExists) {
    fs::rename(target, earlier, error);
    if (error) throw ReportError(target.string() + ": cannot be replaced: " + error.message());
  }
  fs::rename(staging, target, error);
  if (error) {
    std::error_code ignored;
    if (earlierExists) fs::rename(earlier, target, ignored);
    throw ReportError(target.string() + ": cannot be written: " + error.message());
  }
  if (earlierExists) fs::remove_all(earlier, error);
}

// Throws unless target is absent or may be replaced.
void checkReplaceable(const fs::path& target, bool replaceAnything) {
  std::error_code error;
  const fs::file_status status = fs::symlink_status(target, error);
  if (!fs::exists(status)) return;
  if (!fs::is_directory(status))
    throw ReportError(target.string() + ": exists and is not a folder; the report needs a folder");
  if (replaceAnything) return;
  for (const fs::directory_entry& entry : fs::directory_iterator(target, error)) {
    const std::string name = entry.path().filename().string();
    const bool reportFile = entry.is_regular_file() && std::find(reportFileNames.begin(),
                                                                 reportFileNames.end(),
                                                                 name) != reportFileNames.end();
    if (!reportFile)
      throw ReportError(target.string() + ": exists and holds " + quotedExcerpt(name) +
                        ", which is not part of a report; give a new folder or an earlier "
                        "report's");
  }
  if (error) throw ReportError(target.string() + ": cannot be listed: " + error.message());
}

}  // namespace

std::string csvField(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string field = "\"";
  for (char c : text) {
    if (c == '"') field += '"';
    field += c;
  }
  return field + "\"";
}

std::string judgementsCsv(const std::vector<RaterResults>& raters) {
  std::string csv =
      joinRecord({"landmark", "system", "row image", "column image", "answer", "rater"});
  for (const RaterResults& rater : raters) {
    for (const LandmarkJudgements& landmark : rater.landmarks) {
      for (size_t system = 0; system < landmark.systems.size(); ++system) {
        if (!landmark.answers[system]) continue;
        const AnswerMatrix& answers = *landmark.answers[system];
        for (size_t row = 0; row < answers.size(); ++row)
          for (size_t column = 0; column < answers.size(); ++column)
            if (answers[row][column] != Answer::unjudged)
              csv += joinRecord({landmark.name, landmark.systems[system],
                                 landmark.imageNames[row], landmark.imageNames[column],
                                 answerField(answers[row][column]), rater.rater});
      }
    }
  }
  return csv;
}

std::string summaryCsv(const std::vector<RaterSummary>& summaries) {
  // The first nine columns are those of earlier versions, in their order.
  const std::vector<std::string> header = {"scope",
                                           "landmark",
                                           "system",
                                           "status",
                                           "pairs judged",
                                           "pairs judged a match",
                                           "share",
                                           "share over distinct images",
                                           "symmetry agreement",
                                           "pairs total",
                                           "share_ci_low",
                                           "share_ci_high",
                                           "distinct pairs judged",
                                           "distinct pairs judged a match",
                                           "distinct_share_ci_low",
                                           "distinct_share_ci_high",
                                           "macro share over distinct images",
                                           "landmarks averaged",
                                           "rater"};
  std::string csv = joinRecord(header);
  for (const RaterSummary& summary : summaries) {
    for (const SummaryRow& row : summary.rows) {
      std::vector<std::string> fields(header.size());
      fields[0] = row.overAllLandmarks ? "all landmarks" : "landmark";
      fields[1] = row.landmark;
      fields[2] = row.systemName;
      fields[3] = blockStatusName(row.status);
      if (row.counts) {
        const JudgementCounts& counts = *row.counts;
        const std::optional<ShareInterval> share = counts.shareInterval();
        const std::optional<ShareInterval> distinct = counts.distinctShareInterval();
        fields[4] = std::to_string(counts.pairsJudged);
        fields[5] = std::to_string(counts.pairsMatched);
        fields[6] = number(counts.share());
        fields[7] = number(counts.distinctShare());
        fields[8] = number(counts.symmetryAgreement());
        fields[9] = std::to_string(counts.pairsTotal);
        fields[10] = share ? number(share->low) : "";
        fields[11] = share ? number(share->high) : "";
        fields[12] = std::to_string(counts.distinctPairsJudged);
        fields[13] = std::to_string(counts.distinctPairsMatched);
        fields[14] = distinct ? number(distinct->low) : "";
        fields[15] = distinct ? number(distinct->high) : "";
      }
      if (row.overAllLandmarks) {
        fields[16] = number(row.macroDistinctShare);
        fields[17] = std::to_string(row.landmarksAveraged);
      }
      fields[18] = summary.rater;
      csv += joinRecord(fields);
    }
  }
  return csv;
}

std::string agreementCsv(const std::vector<AgreementRow>& rows) {
  std::string csv = joinRecord({"system", "measure", "rater_a", "rater_b", "items", "value"});
  for (const AgreementRow& row : rows) {
    csv += joinRecord({systemField(row), row.measure, row.pairwise ? row.raters[0] : "",
                       row.pairwise ? row.raters[1] : "", std::to_string(row.agreement.items),
                       number(row.agreement.value)});
  }
  return csv;
}

std::string disagreementsCsv(const std::vector<std::string>& raters,
                             const std::vector<Disagreement>& disagreements) {
  std::vector<std::string> header = {"landmark", "system", "row image", "column image"};
  header.insert(header.end(), raters.begin(), raters.end());
  std::string csv = joinRecord(header);
  for (const Disagreement& disagreement : disagreements) {
    std::vector<std::string> fields = {disagreement.landmark,
                                       disagreement.systemName,
                                       disagreement.rowImage, disagreement.columnImage};
    for (Answer answer : disagreement.answers) fields.push_back(answerField(answer));
    csv += joinRecord(fields);
  }
  return csv;
}

std::string evidenceSummaryCsv(const std::vector<RaterEvidence>& evidence,
                               const VerificationRule& rule) {
  std::string csv = joinRecord({"rater", "system", "verdict", "pairs", "verified",
                                "not verified", "rule min inlier ratio", "rule min inliers",
                                "ransac_threshold_px", "ground-truth pairs",
                                "mean accuracy 1px", "mean accuracy 3px", "mean accuracy 5px"});
  for (const RaterEvidence& rater : evidence) {
    for (const SystemEvidence& system : rater.systems) {
      std::string thresholds;
      for (double threshold : system.ransacThresholdsPx)
        thresholds += (thresholds.empty() ? "" : " ") + number(threshold);
      for (const bool isMatch : {true, false}) {
        const VerdictEvidence& verdict = isMatch ? system.match : system.mismatch;
        csv += joinRecord({rater.rater, system.systemName,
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


void writeReportFolder(const fs::path& reportFolder, const std::vector<ReportFile>& files,
                       bool replaceAnything) {
  fs::path target = reportFolder.lexically_normal();
  if (!target.has_filename()) target = target.parent_path();
  checkReplaceable(target, replaceAnything);
  const fs::path parent = target.has_parent_path() ? target.parent_path() : fs::path(".");
  const fs::path staging = makeStagingFolder(parent);
  try {
    for (const ReportFile& file : files) writeFile(staging / file.name, file.content);
    replaceFolder(staging, target);
  } catch (...) {
    std::error_code ignored;
    fs::remove_all(staging, ignored);
    throw;
  }
}
