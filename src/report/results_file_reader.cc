/*
 * Reads a results folder into one LandmarkJudgements per landmark. readResultsFolder lists the
 * landmark files, has parseLandmarkFile read each through a LandmarkFileParser, and then either
 * settles a common list of systems or, where a session journal exists, joins the journal's answers
 * with those of the files. Reading is strict: the first fault in a file throws a ReportError with
 * file and line, and no partial result is returned.
 */
#include "report/results_file_reader.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>

#include "evidence/evidence_log.h"
#include "report/evidence_reader.h"
#include "report/journal_answers.h"
#include "results/session_journal.h"
#include "results/text_excerpt.h"

namespace fs = std::filesystem;

namespace {

const std::string landmarkFileExtension = ".csv";
const std::string commaHint =
    "an image name that contains a comma splits into two cells, which this file format cannot "
    "tell apart";


// Splits at "\n", dropping a "\r" before it; a last line without a line end
// still counts.
std::vector<std::string> splitLines(const std::string& text) {
  // A line end closes a line and does not open another: "a\r\nb\n" gives "a" and "b", while
  // "a\n\n" gives "a" and an empty line, which the parser then reports.
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    start = end + 1;
  }
  return lines;
}

std::vector<std::string> splitCells(const std::string& line) {
  // Starts with one cell, so even an empty line has a cells[0] for the callers to read. A trailing
  // comma adds an empty last cell: "a.jpg,1,0," gives four cells. Quotes have no special meaning.
  std::vector<std::string> cells(1);
  for (char c : line) {
    if (c == ',')
      cells.emplace_back();
    else
      cells.back() += c;
  }
  return cells;
}

bool isAnswer(const std::string& cell) { return cell == "1" || cell == "0"; }

// Parses the text of one landmark file, block by block. parseInto and parseRows share the cursor
// next, which only moves forward, so an object serves for a single parse.
class LandmarkFileParser {
 public:
  LandmarkFileParser(const std::string& text, const std::string& fileLabel)
      : lines(splitLines(text)), fileLabel(fileLabel) {}

  // A block is a header such as "SIFT,a.jpg,b.jpg" and then one row per image in the same order:
  // "a.jpg,1,0," and "b.jpg,0,1,". A text without lines adds nothing to landmark and is no error.
  void parseInto(LandmarkJudgements& landmark) {
    std::map<std::string, int> headerLineOf;  // of the blocks read
    int firstHeaderLine = 0;
    while (next < lines.size()) {
      // Taken before next moves on; messages count lines from 1.
      const int headerLine = static_cast<int>(next) + 1;
      std::vector<std::string> cells = splitCells(lines[next++]);
      if (lines[next - 1].empty()) fail(headerLine, "empty line where a block header was expected");
      if (featureSystemIndex(cells[0]) < 0 && !outsideSystemNameFault(cells[0]).empty())
        fail(headerLine, "unknown system name " + quotedExcerpt(cells[0]) +
                             " where a block header was expected (HARRIS, KLT, SIFT, SURF or an "
                             "outside system's name)");
      const std::string& systemName = cells[0];
      const int system = systemSlot(landmark, systemName);
      if (headerLineOf.count(systemName))
        fail(headerLine, "a second " + systemName + " block (the first starts at line " +
                             std::to_string(headerLineOf[systemName]) +
                             "): two runs appended to this file");
      headerLineOf[systemName] = headerLine;

      std::vector<std::string> imageNames(cells.begin() + 1, cells.end());
      if (imageNames.empty()) fail(headerLine, "the " + systemName + " header names no image");
      // Line numbers start at 1, so 0 means that no header has been read. The first header sets
      // the landmark's images; later ones must repeat them in the same order, because all the
      // landmark's matrices are indexed by position in that one list.
      if (firstHeaderLine == 0) {
        landmark.imageNames = imageNames;
        firstHeaderLine = headerLine;
      } else if (imageNames != landmark.imageNames) {
        fail(headerLine, "the " + systemName +
                             " header names other images than the header at line " +
                             std::to_string(firstHeaderLine));
      }
      landmark.answers[system] = parseRows(systemName, headerLine, imageNames);
    }
  }

 private:
  [[noreturn]] void fail(int line, const std::string& message) const {
    throw ReportError(fileLabel + ":" + std::to_string(line) + ": " + message);
  }

  // Reads exactly one line per image of the header, leaving next at the following header or the
  // end, or throws.
  AnswerMatrix parseRows(const std::string& systemName, int headerLine,
                         const std::vector<std::string>& imageNames) {
    const size_t n = imageNames.size();
    const std::string block =
        "the " + systemName + " block (from line " + std::to_string(headerLine) + ")";
    AnswerMatrix answers;
    for (size_t row = 0; row < n; ++row) {
      const std::string& expected = imageNames[row];
      const int line = static_cast<int>(next) + 1;
      if (next >= lines.size())
        fail(line, block + " is cut short: the file ends where row " + quotedExcerpt(expected) +
                       " was expected");
      std::vector<std::string> cells = splitCells(lines[next++]);
      // Rows end with an empty cell, headers do not.
      const bool namesSystem = featureSystemIndex(cells[0]) >= 0 || outsideSystemNameFault(cells[0]).empty();
      // Must come before checkCells, which would report a header in a row's place as a wrong cell
      // count. An image may share its name with a system, so the expected row image passes
      // whatever it is called.
      if (namesSystem && cells[0] != expected && !cells.back().empty())
        fail(line, block + " is cut short: a " + cells[0] + " header stands where row " +
                       quotedExcerpt(expected) + " was expected");
      // After this there are n answer cells, each "1" or "0", so the indexing below stays in range
      // and anything but "1" is a mismatch.
      checkCells(cells, n, line, headerLine);
      if (cells[0] != expected) {
        // Tells rows in the wrong order from an image the header does not know, since the two
        // faults need different messages.
        const bool inHeader =
            std::find(imageNames.begin(), imageNames.end(), cells[0]) != imageNames.end();
        if (inHeader)
          fail(line,
               "row " + quotedExcerpt(cells[0]) + " is out of place: rows follow the header at line " +
                   std::to_string(headerLine) + ", so row " + quotedExcerpt(expected) + " belongs here");
        fail(line, "row image " + quotedExcerpt(cells[0]) + " is not in the header at line " +
                       std::to_string(headerLine));
      }
      std::vector<Answer> rowAnswers;
      for (size_t column = 1; column <= n; ++column)
        rowAnswers.push_back(cells[column] == "1" ? Answer::match : Answer::mismatch);
      answers.push_back(std::move(rowAnswers));
    }
    return answers;
  }

  // A row line has n + 2 cells: the row image, n answers and the empty cell
  // after the last comma.
  void checkCells(const std::vector<std::string>& cells, size_t n, int line, int headerLine) const {
    const size_t expectedCells = n + 2;
    if (cells.size() != expectedCells) {
      std::string message = "wrong cell count: " + std::to_string(cells.size()) +
                            " cells where the header at line " + std::to_string(headerLine) +
                            " asks for " + std::to_string(expectedCells) + " (the row image, " +
                            std::to_string(n) + " answers and the empty cell after the last comma)";
      // The size test comes first because a single cell would make the range run backwards.
      const bool onlyAnswersBetween =
          cells.size() > 1 && std::all_of(cells.begin() + 1, cells.end() - 1, isAnswer);
      // With the images "c.jpg" and "a,b.jpg" the header splits into three names and asks for five
      // cells, but the row "c.jpg,1,0," has four, all sound: the header is the likely culprit.
      // With too many cells and no answer in the second, the row's own name has probably been
      // split.
      if (cells.size() < expectedCells && onlyAnswersBetween && cells.back().empty())
        message += "; the header names more images than the row has answers: " + commaHint;
      else if (cells.size() > expectedCells && !isAnswer(cells[1]))
        message += "; the row image seems to be named " + quotedExcerpt(cells[0] + "," + cells[1]) +
                   ": " + commaHint;
      fail(line, message);
    }
    if (!cells.back().empty())
      fail(line, "the row does not end with a comma after its last answer");
    for (size_t column = 1; column <= n; ++column) {
      if (isAnswer(cells[column])) continue;
      std::string message = "answer " + std::to_string(column) + " is " + quotedExcerpt(cells[column]) +
                            " where 1 or 0 was expected";
      // A comma in a name can leave the cell count right: the header "SIFT,a,b.jpg,c.jpg" asks for
      // five cells and the row "a,b.jpg,1,0," has five. The fault then shows as "b.jpg" in the
      // place of the first answer.
      if (column == 1)
        message +=
            "; if the row image is named " + quotedExcerpt(cells[0] + "," + cells[1]) + ", " + commaHint;
      fail(line, message);
    }
  }

  std::vector<std::string> lines;
  std::string fileLabel;
  size_t next = 0;  // index of the next line to read
};


// Every ".csv" file but the evidence file, where a folder of an earlier
// session keeps it beside them.
bool isLandmarkFile(const fs::directory_entry& entry, const fs::path& evidenceFile) {
  // The length test keeps the subtraction from wrapping for names shorter than the extension. The
  // comparison is case-sensitive, so "x.CSV" is passed over.
  const std::string name = entry.path().filename().string();
  return entry.is_regular_file() && entry.path() != evidenceFile && name.size() >= landmarkFileExtension.size() &&
         name.compare(name.size() - landmarkFileExtension.size(), std::string::npos,
                      landmarkFileExtension) == 0;
}

}  // namespace

std::string readWholeFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  // Tests the input stream, not text: inserting an empty buffer marks text as failed, yet an empty
  // file is read correctly as "".
  if (!in) throw ReportError(path.string() + ": cannot be read");
  return text.str();
}

LandmarkJudgements parseLandmarkFile(const std::string& text, const std::string& landmarkName,
                                     const std::string& fileLabel) {
  LandmarkJudgements landmark;
  landmark.name = landmarkName;
  // A byte order mark left in place would become part of the first system name.
  LandmarkFileParser(std::string(withoutByteOrderMark(text)), fileLabel).parseInto(landmark);
  return landmark;
}

std::vector<LandmarkJudgements> readResultsFolder(const fs::path& folder) {
  std::error_code error;
  if (!fs::is_directory(folder, error)) throw ReportError(folder.string() + ": not a folder");
  std::vector<std::string> fileNames;
  const fs::path evidenceFile = EvidenceLog::pathIn(folder.string());
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, error))
    if (isLandmarkFile(entry, evidenceFile)) fileNames.push_back(entry.path().filename().string());
  if (error) throw ReportError(folder.string() + ": cannot be listed: " + error.message());
  const fs::path journalPath = folder / SessionJournal::fileName;
  // symlink_status counts a dangling link as present, so a broken journal link is reported below
  // instead of being taken for a folder without a journal.
  const bool hasJournal = fs::exists(fs::symlink_status(journalPath, error));
  if (fileNames.empty() && !hasJournal)
    throw ReportError(folder.string() + ": no landmark file (\"<landmark>.csv\") in this folder");
  // Directory order is unspecified; sorting makes the landmark order depend on the names alone. It
  // goes character by character, so "a10.csv" comes before "a2.csv".
  std::sort(fileNames.begin(), fileNames.end());

  std::vector<LandmarkJudgements> landmarks;
  std::vector<std::string> fileLabels;
  for (const std::string& fileName : fileNames) {
    const fs::path path = folder / fileName;
    const std::string landmarkName =
        fileName.substr(0, fileName.size() - landmarkFileExtension.size());
    // landmarks and fileLabels grow together, so an index means the same file in both when they
    // are joined with the journal.
    landmarks.push_back(parseLandmarkFile(readWholeFile(path), landmarkName, path.string()));
    fileLabels.push_back(path.string());
  }
  if (!hasJournal) {
    // The four built in, then the others in the order the files hold them.
    std::vector<std::string> systems = builtInSystemNames();
    for (const LandmarkJudgements& landmark : landmarks)
      for (const std::string& system : landmark.systems)
        if (std::find(systems.begin(), systems.end(), system) == systems.end()) systems.push_back(system);
    useSystems(landmarks, systems);
    return landmarks;
  }
  if (!fs::is_regular_file(journalPath, error))
    throw ReportError(journalPath.string() + ": not a regular file");
  // Journal faults are passed on as ReportError, the type this reader throws for its own faults,
  // with their message unchanged.
  try {
    return joinJournalAndFiles(answersFromJournal(readJournal(journalPath.string()),
                                                  journalPath.string()),
                               journalPath.string(), landmarks, fileLabels);
  } catch (const JournalError& fault) {
    throw ReportError(fault.what());
  }
}
