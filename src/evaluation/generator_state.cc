/*
 * Swaps the calling thread's random generator state around a drawing, so that a picture made early
 * can later replace drawing it on the spot.
 */
#include "evaluation/generator_state.h"

ColouredPicture drawFromGeneratorState(std::uint64_t state, const std::function<cv::Mat()>& draw) {
  cv::RNG& generator = cv::theRNG();
  const cv::RNG threadState = generator;
  generator.state = state;
  ColouredPicture drawn;
  try {
    drawn.picture = draw();
  } catch (...) {
    generator = threadState;
    throw;
  }
  drawn.before = state;
  drawn.after = generator.state;
  generator = threadState;
  return drawn;
}

cv::Mat takeAtGeneratorState(const ColouredPicture& drawn) {
  cv::RNG& generator = cv::theRNG();
  // A refusal leaves the generator untouched, so the caller can still draw.
  if (drawn.picture.empty() || generator.state != drawn.before) return cv::Mat();
  generator.state = drawn.after;
  return drawn.picture;
}
