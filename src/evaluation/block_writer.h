#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "results/results_recorder.h"

// Writes one system's block of a landmark into the recorder's buffer as the
// answers come: the header line at once, every row's name when the row
// begins, its line end when its last pair is answered. Answers restored from
// a journal are written the same way, so the buffer always holds exactly the
// block of the answers given so far.
class BlockWriter {
 public:
  // Writes the header and then the answers given so far.
  BlockWriter(ResultsRecorder& recorder, const std::string& systemName, const std::vector<std::string>& imageNames,
              const std::vector<bool>& earlier);

  void record(bool isMatch);
  // Takes back the latest answer, which must belong to the current row.
  void undo();
  // Whether every pair of the block is answered.
  bool complete() const { return answered == imageNames.size() * imageNames.size(); }

 private:

  ResultsRecorder& recorder;
  const std::vector<std::string>& imageNames;
  std::size_t answered = 0;
};
