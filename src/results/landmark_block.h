#pragma once

#include <cstddef>
#include <string>
#include <vector>

// The text of one feature system's block of a landmark's CSV file, built as
// the answers come. A landmark file holds one block per system; for images
// a, b of landmark Tower and the HARRIS system the block is
//
//   HARRIS,a,b
//   a,1,0,
//   b,0,1,
//
// the header names the images in path order, every row starts with its row
// image and carries one cell per column image ("1" match, "0" mismatch),
// each followed by a comma. Nothing is quoted.
//
// The text always holds exactly the block of the answers given so far: the
// header at once, every row's name when the row begins, its line end when
// its last pair is answered. Answers restored from a journal are written the
// same way.
class LandmarkBlock {
 public:
  // The header and then the answers given so far.
  LandmarkBlock(const std::string& systemName, const std::vector<std::string>& imageNames,
                const std::vector<bool>& earlier = {});

  void record(bool isMatch);
  // Takes back the latest answer, which must belong to the current row;
  // nothing when no answer is given.
  void undo();
  // Whether every pair of the block is answered.
  bool complete() const { return answered == imageNames.size() * imageNames.size(); }
  const std::string& text() const { return blockText; }

 private:
  std::vector<std::string> imageNames;
  std::size_t answered = 0;
  std::string blockText;
};
