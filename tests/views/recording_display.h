#pragma once

#include <cstddef>
#include <utility>
#include <vector>

#include <opencv2/core.hpp>

#include "views/picture_display.h"

// A PictureDisplay without a window, for tests. It keeps a copy of every
// picture shown, answers waitForKey from a script of keys (windowClosed once
// the script is used up, as when the operator closes the window), and logs
// every call in order so that tests can check what was on screen when a key
// was read.
class RecordingDisplay : public PictureDisplay {
 public:
  enum class Call { show, waitForKey, discardPendingKeys };

  explicit RecordingDisplay(std::vector<int> keys = {}) : keys(std::move(keys)) {}

  void show(const cv::Mat& picture) override {
    // A copy, so that later drawing into the caller's matrix cannot change
    // what was shown.
    pictures.push_back(picture.clone());
    calls.push_back(Call::show);
  }

  int waitForKey() override {
    calls.push_back(Call::waitForKey);
    if (nextKey == keys.size()) return windowClosed;
    return keys[nextKey++];
  }

  void discardPendingKeys() override {
    ++discardCount;
    calls.push_back(Call::discardPendingKeys);
  }

  // How many keys of the script have been handed out.
  std::size_t keysPlayed() const { return nextKey; }

  std::vector<cv::Mat> pictures;
  std::vector<Call> calls;
  int discardCount = 0;

 private:
  std::vector<int> keys;
  std::size_t nextKey = 0;
};
