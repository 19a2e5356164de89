#include "evaluation/session_resume.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>

#include "dataset/image_file.h"
#include "features/feature_system.h"

namespace {

std::string contentOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The text of the blocks of landmark that plan completes, as the session
// writes them.
std::string completedBlocks(const ResumePlan& plan, const std::string& landmark,
                            const std::vector<std::string>& paths, ResultsRecorder& recorder) {
  const std::size_t n = paths.size();
  const std::vector<std::string> imageNames = imageNamesFromPaths(paths);
  for (int systemIndex = 0; systemIndex < featureSystemCount; ++systemIndex) {
    const auto block = plan.find({landmark, systemIndex});
    if (block == plan.end() || block->second.answers.size() != n * n) break;
    recorder.writeSystemName(featureSystemName(systemIndex));
    recorder.writeImageNames(imageNames);
    for (std::size_t row = 0; row < n; ++row) {
      recorder.writeRowName(imageNames[row]);
      for (std::size_t column = 0; column < n; ++column) recorder.recordResult(block->second.answers[row * n + column]);
      recorder.endRow();
    }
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

  for (const auto& [landmark, paths] : imageFiles) {
    recorder.setLandmark(landmark);
    const std::string file = recorder.resultsFolder + recorder.fileName;
    const std::string expected = completedBlocks(resume.plan, landmark, paths, recorder);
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
