#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "report/judgement_summary.h"
#include "report/judgements.h"

// The report's CSV files follow RFC 4180: records end in "\r\n", and a field
// holding a comma, a double quote or a line break is enclosed in double
// quotes, with its double quotes doubled. Any CSV reader loads them as they
// stand.

std::string csvField(const std::string& text);

// "judgements.csv": one record per judgement, landmark by landmark, systems
// in index order, rows and columns in header order.
std::string judgementsCsv(const std::vector<LandmarkJudgements>& landmarks);

// "summary.csv": one record per summary row. Shares are fractions in [0, 1];
// a share with nothing to count, and every figure of a missing block, is an
// empty field.
std::string summaryCsv(const std::vector<SummaryRow>& rows);

struct ReportFile {
  std::string name;
  std::string content;
};

// The sub-folder of a results folder that holds its report.
inline const std::string reportFolderName = "report";

// Writes files into a fresh hidden folder beside resultsFolder/report and
// then renames it into place, replacing an earlier report. A failure leaves
// the earlier report as it was and throws ReportError.
void writeReportFolder(const std::filesystem::path& resultsFolder,
                       const std::vector<ReportFile>& files);
