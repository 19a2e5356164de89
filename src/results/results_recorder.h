#pragma once

#include <deque>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

// Collects the operator's judgements of one feature system's block and
// appends the block to the landmark's CSV file when the system is done.
//
// A landmark file holds one block per system; for images a, b of landmark
// Tower and the HARRIS system the block is
//
//   HARRIS,a,b
//   a,1,0,
//   b,0,1,
//
// the header names the images in path order, every row starts with its row
// image and carries one cell per column image ("1" match, "0" mismatch),
// each followed by a comma. Nothing is quoted.
class ResultsRecorder {
 public:
  // Creates baseFolder and in it this start's folder, named by the local
  // time, e.g. results/2012_05_04_13-22-10/; an existing folder is reused.
  explicit ResultsRecorder(const std::string& baseFolder);

  // The folder of an earlier start, for resuming it; creates nothing.
  struct ExistingFolder {
    std::string path;
  };
  explicit ResultsRecorder(const ExistingFolder& folder);

  // False when this start's folder could not be created; folderError then
  // says why.
  bool hasResultsFolder() const;
  std::string folderError;

  void setLandmark(const std::string& landmark);
  void writeSystemName(const std::string& systemName);
  void writeImageNames(const std::vector<std::string>& imageNames);
  void writeRowName(const std::string& rowName);
  void recordResult(bool isMatch);
  void endRow();
  // Takes back the latest result cell of the row: its digit and comma.
  void undoLastResult();
  // Appends the buffered block to the landmark's file and empties the buffer.
  // A block that cannot be written whole is cut back off the file, reported
  // on standard error and kept; every kept block goes first, in order.
  // False while any block is kept.
  bool appendToFile();
  // Tries the kept blocks again, in order; false while any is kept.
  bool writeKeptBlocks();
  bool hasKeptBlocks() const { return !keptBlocks.empty(); }
  void clearBuffer();
  // The block text that has not reached the file yet.
  std::string bufferedText() const { return csvBuffer.str(); }

  static constexpr const char* csvExtension = ".csv";

  std::string resultsFolder;  // ends in a separator
  std::string fileName;       // landmark + ".csv"

 private:
  std::stringstream csvBuffer;
  // Blocks that could not be written yet: file path and text.
  std::deque<std::pair<std::string, std::string>> keptBlocks;
};
