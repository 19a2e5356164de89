/*
 * Builds a CSV block in one growing string: the constructor writes the header and replays earlier
 * answers through record, so restored and new answers take the same path.
 */
#include "results/landmark_block.h"

namespace {

constexpr char cellSeparator = ',';
constexpr std::size_t resultCellLength = 2;  // the digit and its comma

}  // namespace

LandmarkBlock::LandmarkBlock(const std::string& systemName, const std::vector<std::string>& names,
                             const std::vector<bool>& earlier)
    : imageNames(names) {
  blockText = systemName + cellSeparator;
  for (std::size_t i = 0; i < imageNames.size(); ++i) {
    if (i > 0) blockText += cellSeparator;
    blockText += imageNames[i];
  }
  blockText += '\n';
  if (!imageNames.empty()) blockText += imageNames.front() + cellSeparator;
  for (const bool isMatch : earlier) record(isMatch);
}

void LandmarkBlock::record(bool isMatch) {
  blockText += isMatch ? '1' : '0';
  blockText += cellSeparator;
  const std::size_t n = imageNames.size();
  // With 2 images, answer 2 ends row 0 and starts the row of imageNames[1]; answer 4 ends the
  // block, and no name follows.
  if (++answered % n != 0) return;
  blockText += '\n';
  if (!complete()) blockText += imageNames[answered / n] + cellSeparator;
}

void LandmarkBlock::undo() {
  if (answered == 0) return;
  blockText.resize(blockText.size() - resultCellLength);
  --answered;
}
