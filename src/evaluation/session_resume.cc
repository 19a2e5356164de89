#include "evaluation/session_resume.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>

#include "dataset/image_file.h"
#include "evaluation/block_writer.h"
#include "features/feature_system.h"

namespace {

std::string contentOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The text of the blocks of the walk's landmark that plan completes, as the
// session writes them.
std::string completedBlocks(const ResumePlan& plan, const SessionWalk& walk, std::size_t landmark,
                            const std::vector<std::string>& paths, ResultsRecorder& recorder) {
  const std::vector<std::string> imageNames = imageNamesFromPaths(paths);
  for (PairPosition block{landmark, 0, 0, 0}; block.landmark == landmark;
       block = walk.nextBlock(block)) {
    const std::vector<bool> answers = blockAnswers(plan, walk, block);
    if (answers.size() < walk.blockPairCount(landmark)) break;
    BlockWriter(recorder, featureSystemName(block.system), imageNames, answers);
  }
  std::string text = recorder.bufferedText();
  recorder.clearBuffer();
  return text;
}

}  // namespace

SessionResume prepareResume(const std::string& resultsFolder, const LandmarkMap& imageFiles,
                            const std::string& folder) {
  SessionResume resume;
  ResultsRecorder recorder{ResultsRecorder::ExistingFolder{resultsFolder}};
  resume.journal = readJournal(recorder.resultsFolder + SessionJournal::fileName);
  resume.plan = replayJournal(resume.journal, imageFiles, folder);

  const SessionWalk walk(imageFiles);
  for (std::size_t landmark = 0; landmark < walk.landmarkCount(); ++landmark) {
    const std::string& name = walk.landmarkName(landmark);
    recorder.setLandmark(name);
    const std::string file = recorder.resultsFolder + recorder.fileName;
    const std::string expected = completedBlocks(resume.plan, walk, landmark, imageFiles.at(name), recorder);
    const std::string actual = contentOf(file);
    if (actual == expected) continue;
    if (expected.compare(0, actual.size(), actual) != 0) {
      throw JournalError(file + " does not hold the blocks that the journal completes");
    }
    resume.missingBlocks[file] = expected.substr(actual.size());
  }
  return resume;
}

bool writeMissingBlocks(const SessionResume& resume) {
  for (const auto& [file, text] : resume.missingBlocks) {
    std::ofstream out(file, std::ios::app | std::ios::binary);
    out << text;
    out.close();
    if (!out) {
      std::cerr << "matchjudge: cannot write " << file << std::endl;
      return false;
    }
  }
  return true;
}
