#include "evaluation/session_resume.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string_view>

#include "dataset/image_file.h"
#include "features/feature_system.h"
#include "results/durable_file.h"
#include "results/landmark_block.h"
#include "results/regular_file.h"
#include "results/results_files.h"

namespace {

// The text of each block of the walk's landmark that plan completes, as
// the session writes them.
std::vector<std::string> completedBlocks(const ResumePlan& plan, const SessionWalk& walk, std::size_t landmark,
                                         const std::vector<std::string>& paths) {
  const std::vector<std::string> imageNames = imageNamesFromPaths(paths);
  std::vector<std::string> blocks;
  for (PairPosition block{landmark, 0, 0, 0}; block.landmark == landmark;
       block = walk.nextBlock(block)) {
    const std::vector<bool> answers = blockAnswers(plan, walk, block);
    if (answers.size() < walk.blockPairCount(landmark)) break;
    blocks.push_back(LandmarkBlock(walk.systemName(block.system), imageNames, answers).text());
  }
  return blocks;
}

// Whether text begins with block, whole or cut short.
bool beginsWithPartOf(std::string_view text, std::string_view block) {
  return !text.empty() && text.substr(0, block.size()) == block.substr(0, text.size());
}

// Whether text is made of blocks, in their order, each one whole, cut short
// (a write that the disk ended) or left out.
bool holdsOnlyTheseBlocks(std::string_view text, const std::vector<std::string>& blocks) {
  for (auto block = blocks.begin(); block != blocks.end() && !text.empty(); ++block) {
    const auto common = static_cast<std::size_t>(
        std::mismatch(text.begin(), text.end(), block->begin(), block->end()).first - text.begin());
    if (common == 0) continue;  // left out
    // Whole, cut short at the end, or cut short with a later block after it.
    const bool laterBlockFollows = std::any_of(block + 1, blocks.end(), [&](const std::string& later) {
      return beginsWithPartOf(text.substr(common), later);
    });
    if (common == block->size() || common == text.size() || laterBlockFollows) text.remove_prefix(common);
  }
  return text.empty();
}

// Reads the landmark file at path: empty when there is none yet.
std::string landmarkFileText(const std::string& path) {
  std::string text;
  std::string error;
  std::error_code ignored;
  if (!std::filesystem::exists(path, ignored)) return text;
  if (!readRegularFile(path, text, error)) throw JournalError(error);
  return text;
}

}  // namespace

SessionResume prepareResume(const std::string& resultsFolder, const LandmarkMap& imageFiles,
                            const std::string& folder) {
  SessionResume resume;
  ResultsRecorder recorder{ResultsRecorder::ExistingFolder{resultsFolder}};
  resume.journal = readJournal(recorder.resultsFolder + SessionJournal::fileName);
  resume.plan = replayJournal(resume.journal, imageFiles, folder);

  const SessionWalk walk(imageFiles, systemsOrBuiltIn(resume.journal.systems));
  for (std::size_t landmark = 0; landmark < walk.landmarkCount(); ++landmark) {
    const std::string& name = walk.landmarkName(landmark);
    const std::string file = recorder.resultsFolder + ResultsFiles::landmark(name);
    const std::vector<std::string> blocks = completedBlocks(resume.plan, walk, landmark, imageFiles.at(name));
    std::string expected;
    for (const std::string& block : blocks) expected += block;
    const std::string actual = landmarkFileText(file);
    if (actual == expected) continue;
    if (!holdsOnlyTheseBlocks(actual, blocks)) {
      throw JournalError(file + " holds a block that the journal does not complete");
    }
    resume.rebuiltFiles[file] = expected;
  }
  return resume;
}

bool writeMissingBlocks(const SessionResume& resume) {
  for (const auto& [file, text] : resume.rebuiltFiles) {
    std::string error;
    if (!replaceFileDurably(file, text, error)) {
      std::cerr << "matchjudge: " << error << std::endl;
      return false;
    }
  }
  return true;
}
