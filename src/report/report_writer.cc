#include "report/report_writer.h"

#include <unistd.h>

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

// A new folder named after the process, so that two reports of the same
// folder at once cannot share it. Made with the usual permissions, unlike
// mkdtemp's owner-only ones, since it becomes the report folder.
fs::path makeStagingFolder(const fs::path& resultsFolder) {
  for (int attempt = 0; attempt < maxStagingAttempts; ++attempt) {
    const fs::path staging = resultsFolder / (stagingFolderPrefix + std::to_string(getpid()) + "-" +
                                              std::to_string(attempt));
    std::error_code error;
    if (fs::create_directory(staging, error)) return staging;
    if (error)
      throw ReportError(resultsFolder.string() +
                        ": cannot create a folder in it: " + error.message());
  }
  throw ReportError(resultsFolder.string() + ": cannot create a folder in it: too many leftover " +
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

std::string judgementsCsv(const std::vector<LandmarkJudgements>& landmarks) {
  std::string csv = joinRecord({"landmark", "system", "row image", "column image", "answer"});
  for (const LandmarkJudgements& landmark : landmarks) {
    for (int system = 0; system < featureSystemCount; ++system) {
      if (!landmark.answers[system]) continue;
      const AnswerMatrix& answers = *landmark.answers[system];
      for (size_t row = 0; row < answers.size(); ++row)
        for (size_t column = 0; column < answers.size(); ++column)
          csv += joinRecord({landmark.name, featureSystemName(system), landmark.imageNames[row],
                             landmark.imageNames[column], answers[row][column] ? "1" : "0"});
    }
  }
  return csv;
}

std::string summaryCsv(const std::vector<SummaryRow>& rows) {
  const std::vector<std::string> header = {"scope",
                                           "landmark",
                                           "system",
                                           "status",
                                           "pairs judged",
                                           "pairs judged a match",
                                           "share",
                                           "share over distinct images",
                                           "symmetry agreement"};
  std::string csv = joinRecord(header);
  for (const SummaryRow& row : rows) {
    std::vector<std::string> fields = {row.overAllLandmarks ? "all landmarks" : "landmark",
                                       row.landmark, featureSystemName(row.system),
                                       row.counts ? "judged" : "missing"};
    if (row.counts) {
      const JudgementCounts& counts = *row.counts;
      fields.insert(fields.end(),
                    {std::to_string(counts.pairsJudged), std::to_string(counts.pairsMatched),
                     number(counts.share()), number(counts.distinctShare()),
                     number(counts.symmetryAgreement())});
    }
    fields.resize(header.size());
    csv += joinRecord(fields);
  }
  return csv;
}

void writeReportFolder(const fs::path& resultsFolder, const std::vector<ReportFile>& files) {
  const fs::path staging = makeStagingFolder(resultsFolder);
  try {
    for (const ReportFile& file : files) writeFile(staging / file.name, file.content);
    replaceFolder(staging, resultsFolder / reportFolderName);
  } catch (...) {
    std::error_code ignored;
    fs::remove_all(staging, ignored);
    throw;
  }
}
