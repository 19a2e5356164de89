#pragma once

#include <cstdint>
#include <functional>

#include <opencv2/core.hpp>

// The 'm' view draws its colours from cv::theRNG(), the generator of the
// thread that draws. A picture drawn ahead on another thread is the one the
// window's thread would draw when drawn from the state the window's
// generator will be in, and is taken only when that generator is still in
// it; taking it leaves that generator as drawing would have.
struct ColouredPicture {
  cv::Mat picture;           // none when not drawn
  std::uint64_t before = 0;  // the generator's state it was drawn from
  std::uint64_t after = 0;   // the state drawing left
};

// Draws with this thread's generator in state; the generator is then as it
// was before.
ColouredPicture drawFromGeneratorState(std::uint64_t state, const std::function<cv::Mat()>& draw);

// The picture when this thread's generator is in the state it was drawn
// from, which then moves on to the state drawing left; none otherwise.
cv::Mat takeAtGeneratorState(const ColouredPicture& drawn);
