#pragma once

#include <deque>
#include <string>
#include <utility>
#include <vector>

// The results folder of a session and its landmark files, one per
// landmark (landmark_block.h), to which every system's block is appended
// when the system is done.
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

  // Appends the block text to landmark's file. A block that cannot be
  // written whole is cut back off the file, reported on standard error and
  // kept; every kept block goes first, in order. False while any block is
  // kept.
  bool appendBlock(const std::string& landmark, const std::string& text);
  // Tries the kept blocks again, in order; false while any is kept.
  bool writeKeptBlocks();
  bool hasKeptBlocks() const { return !keptBlocks.empty(); }

  std::string resultsFolder;  // ends in a separator

 private:
  // Blocks that could not be written yet: file path and text.
  std::deque<std::pair<std::string, std::string>> keptBlocks;
};
