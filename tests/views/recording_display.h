#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include <opencv2/core.hpp>

#include "views/picture_display.h"

// A PictureDisplay without a window, for tests. It keeps a copy of every
// picture shown and every text set, answers waitForKey from a script of
// keys (windowClosed once the script is used up, as when the operator
// closes the window), and logs the calls that show, wait and discard in
// order, so that tests can check what was on screen when a key was read.
//
// A key of the script marked typedAhead(key) was pressed before the
// program asked for it: it is pending, and discardPendingKeys drops it with
// the typed-ahead keys right after it, all but the acting key, which it
// returns. A typed-ahead key that no discard reaches is handed out like any
// other.
class RecordingDisplay : public PictureDisplay {
 public:
  enum class Call { show, waitForKey, discardPendingKeys, showNow };

  explicit RecordingDisplay(std::vector<int> keys = {}) : keys(std::move(keys)) {}

  // key, pressed while the program was still busy. Real key codes fit in a
  // byte, so a higher bit can mark it.
  static constexpr int typedAhead(int key) { return key | typedAheadMark; }

  void show(const cv::Mat& picture, int seamColumn, double scale) override {
    // A copy, so that later drawing into the caller's matrix cannot change
    // what was shown.
    pictures.push_back(picture.clone());
    seamColumns.push_back(seamColumn);
    scales.push_back(scale);
    calls.push_back(Call::show);
  }

  double drawingScale(cv::Size fullSize) override {
    askedSizes.push_back(fullSize);
    return shrink;
  }

  void setTitle(const std::string& title) override { titles.push_back(title); }
  void setStatus(const std::string& status) override { statuses.push_back(status); }
  void setOverlay(const std::string& text) override { overlays.push_back(text); }
  void setImageNames(const std::string& left, const std::string& right) override {
    imageNames.emplace_back(left, right);
  }

  // Counts the zoom steps as a window whose zoom reaches no limit would.
  int zoom(Zoom step) override {
    zoomSteps.push_back(step);
    if (step == Zoom::in) zoomFactor *= 2;
    if (step == Zoom::out && zoomFactor > 1) zoomFactor /= 2;
    if (step == Zoom::whole) zoomFactor = 1;
    return zoomFactor;
  }

  void showNow() override {
    calls.push_back(Call::showNow);
    titlesShownNow.push_back(titles.empty() ? std::string() : titles.back());
    statusesShownNow.push_back(statuses.empty() ? std::string() : statuses.back());
  }

  int waitForKey() override {
    calls.push_back(Call::waitForKey);
    if (nextKey == keys.size()) return windowClosed;
    return keys[nextKey++] & ~typedAheadMark;
  }

  int discardPendingKeys(std::chrono::milliseconds minimumView, int actingKey) override {
    ++discardCount;
    minimumViews.push_back(minimumView);
    calls.push_back(Call::discardPendingKeys);
    int kept = noKey;
    while (nextKey < keys.size() && (keys[nextKey] & typedAheadMark)) {
      const int key = keys[nextKey++] & ~typedAheadMark;
      if (key == actingKey && kept == noKey) {
        kept = key;
      } else {
        discardedKeys.push_back(key);
      }
    }
    return kept;
  }

  // How many keys of the script have been handed out or discarded.
  std::size_t keysPlayed() const { return nextKey; }

  // What drawingScale answers, as a window on a small screen would.
  double shrink = 1;

  std::vector<cv::Mat> pictures;
  std::vector<int> seamColumns;  // one per picture
  std::vector<double> scales;     // one per picture
  std::vector<cv::Size> askedSizes;
  std::vector<std::string> titles;
  std::vector<std::string> statuses;
  std::vector<std::string> overlays;
  std::vector<std::pair<std::string, std::string>> imageNames;
  std::vector<Zoom> zoomSteps;
  // The title and status line as they were whenever the window was brought
  // up to date outside a key wait.
  std::vector<std::string> titlesShownNow;
  std::vector<std::string> statusesShownNow;
  std::vector<Call> calls;
  int discardCount = 0;
  std::vector<std::chrono::milliseconds> minimumViews;  // one per discard
  std::vector<int> discardedKeys;

 private:
  static constexpr int typedAheadMark = 1 << 16;

  std::vector<int> keys;
  std::size_t nextKey = 0;
  int zoomFactor = 1;
};
