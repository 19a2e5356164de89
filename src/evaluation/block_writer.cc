/*
 * Turns a stream of answers into the rows of a square table, using the answer count alone to tell
 * where a row ends. The image names are held by reference and must outlive the writer.
 */
#include "evaluation/block_writer.h"

BlockWriter::BlockWriter(ResultsRecorder& recorder, const std::string& systemName,
                         const std::vector<std::string>& imageNames, const std::vector<bool>& earlier)
    : recorder(recorder), imageNames(imageNames) {
  recorder.writeSystemName(systemName);
  recorder.writeImageNames(imageNames);
  if (!imageNames.empty()) recorder.writeRowName(imageNames.front());
  for (const bool isMatch : earlier) record(isMatch);
}

void BlockWriter::record(bool isMatch) {
  recorder.recordResult(isMatch);
  const std::size_t n = imageNames.size();
  // With three images, the third answer ends row 0 and names row 1; the ninth names none.
  if (++answered % n != 0) return;
  recorder.endRow();
  if (!complete()) recorder.writeRowName(imageNames[answered / n]);
}

void BlockWriter::undo() {
  recorder.undoLastResult();
  --answered;
}
