#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "report/evidence_summary.h"
#include "report/judgement_summary.h"
#include "report/rater_comparison.h"
#include "report/rater_results.h"
#include "results/csv.h"

// The report's CSV files follow RFC 4180 (results/csv.h): records end in
// "\r\n", and a field holding a comma, a double quote or a line break is
// enclosed in double quotes, with its double quotes doubled. Any CSV reader
// loads them as they stand.

// "judgements.csv": one record per judged cell, rater by rater, landmark by
// landmark, systems in index order, rows and columns in header order; the
// last column names the rater.
std::string judgementsCsv(const std::vector<RaterResults>& raters);

// "summary.csv": one record per summary row of each rater (see summaryHeader
// in the .cc for the columns). Shares are fractions in [0, 1] with Wilson 95%
// intervals; a share with nothing to count, and every figure of a block
// without answers, is an empty field.
struct RaterSummary {
  std::string rater;
  std::vector<SummaryRow> rows;
};
std::string summaryCsv(const std::vector<RaterSummary>& summaries,
                       const BootstrapPlan& plan = defaultBootstrap);

// "agreement.csv": one record per statistic; rater_a and rater_b name the
// pair of a pairwise one and are empty for one over all raters.
std::string agreementCsv(const std::vector<AgreementRow>& rows,
                         const BootstrapPlan& plan = defaultBootstrap);

// "disagreements.csv": landmark, system, row image, column image, then one
// column per rater with its answer (1, 0, or empty when not judged).
std::string disagreementsCsv(const std::vector<std::string>& raters,
                             const std::vector<Disagreement>& disagreements);

// "evidence.csv" of the report: per rater, system and verdict, the pairs,
// how many the rule verified, the rule, the RANSAC threshold and the mean
// ground-truth accuracies.
struct RaterEvidence {
  std::string rater;
  std::vector<SystemEvidence> systems;
};
std::string evidenceSummaryCsv(const std::vector<RaterEvidence>& evidence,
                               const VerificationRule& rule);

struct ReportFile {
  std::string name;
  std::string content;
};

// The sub-folder of a results folder that holds its report by default.
inline const std::string reportFolderName = "report";

// The name of report page `page` (from 0) of pageCount as a PNG:
// "summary-page-01.png" and on, numbered with as many digits as the last
// page needs, so that they sort in page order.
std::string pagePngName(int page, int pageCount);

// Whether name is a file a report writes, or an earlier version wrote.
bool isReportFileName(const std::string& name);

// Writes files into a fresh hidden folder beside reportFolder and then
// renames it into place, replacing an earlier report. A failure leaves the
// earlier report as it was and throws ReportError. An existing
// reportFolder, given or the results folder's own report/ folder, is
// replaced only when it holds nothing but files of a report, so that a
// mistyped OUT or a note kept beside a report cannot be taken with it.
void writeReportFolder(const std::filesystem::path& reportFolder,
                       const std::vector<ReportFile>& files);
