// What the window shows, and the keys it takes, while the journal cannot be
// written (the disk is full, say): nothing more is answered until the line
// that failed is on the disk, since an answer outside the journal could be
// lost.
#include <iostream>

#include <opencv2/imgproc.hpp>

#include "evaluation/evaluator.h"

namespace {

constexpr int retryKey = 't';
constexpr int enterKeys[] = {'\r', '\n'};
constexpr int quitKey = 'q';

constexpr int noticeWidth = 1000;
constexpr int lineHeight = 34;
constexpr std::size_t charactersPerLine = 60;

// The failure and what to do, in white on dark red, wrapped to the picture.
cv::Mat noticePicture(const std::string& failure) {
  std::vector<std::string> lines = {"No answer is taken: the journal cannot be written."};
  for (std::size_t start = 0; start < failure.size(); start += charactersPerLine) {
    lines.push_back(failure.substr(start, charactersPerLine));
  }
  lines.push_back("Make room, then press t (or Enter) to try again; q to quit.");
  cv::Mat picture(lineHeight * (static_cast<int>(lines.size()) + 1), noticeWidth, CV_8UC3, cv::Scalar(20, 20, 110));
  for (std::size_t i = 0; i < lines.size(); ++i) {
    cv::putText(picture, lines[i], cv::Point(20, lineHeight * (static_cast<int>(i) + 1)), cv::FONT_HERSHEY_SIMPLEX,
                0.7, cv::Scalar(255, 255, 255), 1, cv::LINE_AA);
  }
  return picture;
}

bool isRetryKey(int key) {
  return key == retryKey || key == enterKeys[0] || key == enterKeys[1];
}

}  // namespace

bool Evaluator::waitForJournal() {
  while (journal->hasFailedRecord()) {
    std::cerr << "matchjudge: no answer is taken until the journal can be written: press t (or Enter) in the "
                 "window to try again, q to quit"
              << std::endl;
    viewer.showInWindow(noticePicture(journal->failure()));
    int key = 0;
    while (!isRetryKey(key)) {
      key = display.waitForKey();
      if (key == quitKey || key == PictureDisplay::windowClosed) return false;
    }
    if (journal->retryFailedRecord()) std::cerr << "matchjudge: the journal is written again" << std::endl;
  }
  return true;
}
