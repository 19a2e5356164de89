// matchjudge-report: turns the results folders of one data set, one per
// rater, into tables and a figure, and prints the summary.

#include "app/report_entry_point.h"

#include <csignal>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "report/evidence_summary.h"
#include "report/evidence_check.h"
#include "report/figure_style.h"
#include "report/judgement_summary.h"
#include "report/paper_figure.h"
#include "report/rater_comparison.h"
#include "report/report_options.h"
#include "report/report_writer.h"
#include "report/results_file_reader.h"
#include "report/summary_figure.h"
#include "report/summary_table.h"

namespace fs = std::filesystem;

namespace {

// The command line was understood, but reading, checking, drawing or writing threw an exception.
constexpr int exitFailure = 1;
// The command line itself was refused; the usage text then follows the error.
constexpr int exitUsage = 2;

const char* const usage =
    "usage: matchjudge-report [--out OUT] [--data-set NAME] [--rater NAME=FOLDER]... [RESULTS_FOLDER]...\n"
    "Reads the results folders of one data set, one per rater: their landmark files\n"
    "(<landmark>.csv), their session.journal (so that blocks in progress and landmarks\n"
    "not started count) and their evidence.csv when present. Writes into OUT, replacing\n"
    "an earlier report (default with one folder: RESULTS_FOLDER/report/):\n"
    "  judgements.csv     one row per judged pair: landmark, system, row_image,\n"
    "                     column_image, answer, rater (joins evidence.csv)\n"
    "  summary.csv        per rater, landmark and system, and per system over all\n"
    "                     landmarks: status, pairs judged and total, pairs judged a match,\n"
    "                     shares with Wilson score 95% intervals (pairs taken as\n"
    "                     independent) and, over all landmarks, cluster bootstrap 95%\n"
    "                     intervals (landmarks resampled) of the pooled shares and of the\n"
    "                     macro average, symmetry agreement\n"
    "  figure.pdf, figure.svg, figure.png\n"
    "                     the figure for a paper, one column (8.5 cm) wide: shares per\n"
    "                     system and rater with cluster intervals, and a heat map of the\n"
    "                     share per landmark and system\n"
    "  summary.pdf, summary.svg, summary-page-NN.png\n"
    "                     the report pages: charts, agreement, evidence and the answer\n"
    "                     matrices of every landmark, one PNG per page\n"
    "  agreement.csv      with several raters: percent agreement, Cohen's kappa per rater\n"
    "                     pair, Fleiss' kappa, Krippendorff's alpha (nominal), per system\n"
    "                     and over all systems, with cluster bootstrap 95% intervals\n"
    "  disagreements.csv  with several raters: the pairs on which they differ, with each\n"
    "                     rater's answer\n"
    "  evidence.csv       with evidence: per rater, system and verdict the pairs verified\n"
    "                     geometrically (inlier ratio at least 0.5 with at least 15\n"
    "                     inliers) and the mean ground-truth accuracy at 1, 3 and 5 px\n"
    "and prints the summary table.\n"
    "  --out OUT            the report folder (needed with several folders); an existing\n"
    "                       one, given or default, is replaced only when it holds an\n"
    "                       earlier report alone\n"
    "  --rater NAME=FOLDER  a results folder labelled NAME (default label: the folder's name)\n"
    "  --data-set NAME      the data set's name for the figure's title\n";

// "2012-05-04 13:22:10" for a results folder named 2012_05_04_13-22-10;
// any other name as it stands.
std::string sessionDate(const std::string& name) {
  // The length is tested first, which keeps every index below inside the string. Only the
  // separators are looked at, not whether digits stand between them.
  const bool stamped = name.size() == 19 && name[4] == '_' && name[7] == '_' && name[10] == '_' &&
                       name[13] == '-' && name[16] == '-';
  if (!stamped) return name;
  // For 2012_05_04_13-22-10 the pieces start at 0, 5, 8, 11, 14 and 17, each one past a separator:
  // 2012, 05, 04, then 13, 22, 10.
  return name.substr(0, 4) + "-" + name.substr(5, 2) + "-" + name.substr(8, 2) + " " +
         name.substr(11, 2) + ":" + name.substr(14, 2) + ":" + name.substr(17, 2);
}

// Without a data set name the title counts landmarks: "Data set of 1 landmark", "Data set of 12
// landmarks". The count is the first rater's, so raters must not be empty, and report() calls
// checkSameDataSet before it asks for the title.
std::string figureTitle(const ReportOptions& options, const std::vector<RaterResults>& raters) {
  const size_t landmarks = raters.front().landmarks.size();
  return options.dataSet.empty() ? "Data set of " + std::to_string(landmarks) +
                                       (landmarks == 1 ? " landmark" : " landmarks")
                                 : "Data set " + options.dataSet;
}

// "session 2012-05-04 13:22:10" for one rater; "raters: ann (session ...),
// bob (...)" for several, or only the folder's name where it is the rater's.
std::string sessionsLine(const std::vector<RaterResults>& raters) {
  // A single rater's label is left out, even one given with --rater; only the folder identifies
  // the session.
  if (raters.size() == 1) return "session " + sessionDate(folderName(raters.front().folder));
  std::string line = "raters: ";
  for (size_t r = 0; r < raters.size(); ++r) {
    const std::string folder = folderName(raters[r].folder);
    line += (r > 0 ? ", " : "") + raters[r].rater;
    // A label equal to the folder's name, as it is by default, would only be repeated in the
    // brackets. The undated folder name is compared, so a default label that is a time stamp stays
    // as it stands.
    if (raters[r].rater != folder) line += " (session " + sessionDate(folder) + ")";
  }
  return line;
}

// Two raters read from one folder agree by construction, which would make
// every statistic of agreement look better than it is.
void warnOfSharedFolders(const std::vector<RaterResults>& raters) {
  // b starts after a, so each pair is looked at once and no rater is compared with itself; three
  // raters on one folder give three warnings.
  for (size_t a = 0; a < raters.size(); ++a)
    for (size_t b = a + 1; b < raters.size(); ++b) {
      // equivalent compares the folders themselves, not their spelling, so a link or a relative
      // path to the same folder is found. With an error code it returns false instead of throwing,
      // and a pair that cannot be compared gets no warning.
      std::error_code error;
      if (fs::equivalent(raters[a].folder, raters[b].folder, error))
        std::cerr << "matchjudge-report: warning: raters " << quotedExcerpt(raters[a].rater)
                  << " and " << quotedExcerpt(raters[b].rater) << " are the same folder "
                  << raters[a].folder.string() << "; their agreement is that of one session "
                  << "with itself\n";
    }
}

// Reads all raters, checks them against each other, computes and draws, then writes the folder and
// prints last. Failures leave as exceptions, which runMatchjudgeReport turns into a message and a
// status. options.raters must hold at least one rater, since the title and the sessions line use
// the first.
int report(const ReportOptions& options) {
  std::vector<RaterResults> raters;
  for (const ReportOptions::Rater& rater : options.raters) {
    std::vector<LandmarkJudgements> landmarks = readResultsFolder(rater.folder);
    // Needs the systems of landmarks, so it has to come before landmarks is moved away below.
    std::optional<std::vector<EvidenceRow>> evidence = readEvidenceFile(rater.folder, systemsOf(landmarks));
    raters.push_back({rater.name, rater.folder, std::move(landmarks), std::move(evidence)});
  }
  // Comes before any statistic, because the comparisons between raters and the title's landmark
  // count take one common data set for granted.
  checkSameDataSet(raters);
  warnOfSharedFolders(raters);
  for (const RaterResults& rater : raters)
    if (const std::optional<std::string> warning = checkEvidenceAgainstJournal(rater.folder))
      std::cerr << "matchjudge-report: warning: " << *warning << "\n";

  // One rule serves the evidence summary, the figure, evidence.csv and the printed table, so that
  // all of them mean the same by a verified pair.
  const VerificationRule rule;
  // Filled in the order of raters, so summaries[r] belongs to raters[r]; the printing loop below
  // relies on it.
  std::vector<RaterSummary> summaries;
  std::vector<RaterEvidence> evidence;
  for (const RaterResults& rater : raters) {
    summaries.push_back({rater.rater, summarizeJudgements(rater.landmarks)});
    if (rater.evidence)
      evidence.push_back({rater.rater, summarizeEvidence(*rater.evidence, rule, systemsOf(rater.landmarks))});
  }
  // Stays empty for a single rater, who has nobody to agree with; the figure still gets a valid
  // pointer, and the loop over agreement at the end prints nothing.
  const std::vector<AgreementRow> agreement =
      raters.size() > 1 ? compareRaters(raters) : std::vector<AgreementRow>();

  SummaryFigureInput figureInput;
  figureInput.title = figureTitle(options, raters);
  figureInput.sessions = sessionsLine(raters);
  // The input holds pointers to these local vectors, not copies: they must stay alive and
  // unchanged until drawSummaryFigure returns.
  figureInput.raters = &raters;
  figureInput.summaries = &summaries;
  figureInput.agreement = &agreement;
  figureInput.evidence = &evidence;
  figureInput.rule = rule;
  const SummaryFigure figure = drawSummaryFigure(figureInput);

  const PaperFigure paper = drawPaperFigure(summaries);

  // The contents are all complete in memory before writeReportFolder is called, so an exception
  // while reading or drawing ends the run before that call.
  std::vector<ReportFile> files = {{"judgements.csv", judgementsCsv(raters)},
                                   {"summary.csv", summaryCsv(summaries)},
                                   {"summary.pdf", figure.pdf},
                                   {"summary.svg", figure.svg},
                                   {"figure.pdf", paper.pdf},
                                   {"figure.svg", paper.svg},
                                   {"figure.png", paper.png}};
  // p counts from 0, and pagePngs must hold at least pageCount images.
  for (int p = 0; p < figure.pageCount; ++p)
    files.push_back({pagePngName(p, figure.pageCount), figure.pagePngs[p]});
  if (raters.size() > 1) {
    std::vector<std::string> names;
    // The names keep the order of raters, the same list that findDisagreements is given.
    for (const RaterResults& rater : raters) names.push_back(rater.rater);
    files.push_back({"agreement.csv", agreementCsv(agreement)});
    files.push_back({"disagreements.csv", disagreementsCsv(names, findDisagreements(raters))});
  }
  if (!evidence.empty()) files.push_back({"evidence.csv", evidenceSummaryCsv(evidence, rule)});
  // Written before anything is printed, so a reader of standard output that stops early cannot
  // cost the report a file.
  writeReportFolder(options.out, files);

  for (size_t r = 0; r < raters.size(); ++r) {
    if (raters.size() > 1) std::cout << "Rater " << raters[r].rater << ":\n";
    std::cout << summaryTable(summaries[r].rows);
    if (raters[r].evidence)
      std::cout << evidenceTable(evidence[r].systems, rule);
  }
  // A system of 0 or more marks a row for one system; a negative one stands for all systems
  // together. Three raters form three pairs, whose rows are skipped here but remain in
  // agreement.csv, which is made from the whole list.
  for (const AgreementRow& row : agreement) {
    // Over all systems: every rater's statistics, and with two raters the pair's.
    if (row.system >= 0 || (row.pairwise && raters.size() > 2)) continue;
    // A statistic may have no value: kappa, for one, comes to 0/0 when all answers are the same.
    std::cout << row.measure << " over all systems (" << row.agreement.items << " items): ";
    if (row.agreement.value)
      std::cout << decimalLabel(row.agreement.value) << ", cluster 95% "
                << intervalLabel(row.cluster, false) << "\n";
    else
      std::cout << "undefined\n";
  }
  std::cout << "Report written to " << options.out.string() << "\n";
  return 0;
}

}  // namespace

// Returns 0 for a written report or for help, 2 for a command line that parseReportOptions
// refuses, and 1 when report() throws. Warnings leave the status at 0.
int runMatchjudgeReport(int argc, char** argv) {
  // matchjudge-report FOLDER | head: the report is still written whole.
  std::signal(SIGPIPE, SIG_IGN);
  ReportOptions options;
  try {
    // Skips the program's name in argv[0], so argc must be at least 1.
    options = parseReportOptions(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const UsageError& error) {
    std::cerr << "matchjudge-report: " << error.what() << "\n" << usage;
    return exitUsage;
  }
  if (options.help) {
    std::cout << usage;
    return 0;
  }
  try {
    return report(options);
  } catch (const std::exception& error) {
    // Only the message is shown, without the usage text, since the command line was accepted.
    std::cerr << "matchjudge-report: " << error.what() << "\n";
    return exitFailure;
  }
}
