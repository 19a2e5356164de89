/*
 * Shows the views of an image pair at the scale the display gives, thinning the marks of a reduced
 * picture. Most views first call shown for the scaled images and mark limits, build a picture from
 * points scaled alike, and hand it to present, which shows it and updates the status; a picture
 * drawn beforehand goes straight to present. enterPair must come before a pair's first view: it
 * sets newPair, which shown reads and present clears. scaleAhead fills the same store of scaled
 * images that shown draws on, and scaledMutex guards that store and the opening scales.
 */
#include "views/correspondence_viewer.h"

#include <algorithm>
#include <cstdint>

#include "views/correspondence_pictures.h"
#include "views/shown_marks.h"
#include "views/window_keys.h"

namespace {

// The status line's names of the views, after their keys.
const char* const pairView = "c: the two images";
const char* const keypointsView = "k: keypoints";
const char* const allMatchesView = "f: all matches";
const char* const filteredView = "d: filtered matches";
const char* const flannView = "m: OpenCV's FLANN matches";
const char* const inliersView = "r: RANSAC inliers blue, outliers orange";

// A landmark's photographs (two, three) and the next landmark's first two,
// scaled ahead.
constexpr std::size_t scaledImagesKept = 6;

const char* const finishedTitle = "Correspond: the session is finished";

// The picture size of a pair, as composePair makes it.
cv::Size pairSize(const cv::Mat& first, const cv::Mat& second) {
  // An empty image counts with its placeholder's size: a 4000 x 3000 photograph beside one gives
  // 4000 + 320 = 4320 by 3000.
  const cv::Mat left = viewableImage(first);
  const cv::Mat right = viewableImage(second);
  return {left.cols + right.cols, std::max(left.rows, right.rows)};
}

}  // namespace

CorrespondenceViewer::Shown CorrespondenceViewer::shown(const cv::Mat& first, const cv::Mat& second) {
  const cv::Size full = pairSize(first, second);
  const double scale = display.drawingScale(full);
  if (newPair) {
    // A new pair opens whole, as the pairs ahead will.
    const std::lock_guard<std::mutex> lock(scaledMutex);
    // Kept by full picture size and only while the pair is new, so that a later zoom does not
    // change the scale scaleAhead prepares for other pairs of this size.
    scales[{full.width, full.height}] = scale;
  }
  // A pair shown at full size or larger shows every mark, as it always has.
  const bool thinned = scale < 1 && !allMarks;
  // Both sides shrink, hence the square: 8000 x 3000 at scale 0.25 leaves 24,000,000 * 0.0625 =
  // 1,500,000 shown pixels to share among the marks.
  const double area = full.area() * scale * scale;
  const cv::Mat left = scaledOnce(first, scale);
  const cv::Mat right = scaledOnce(second, scale);
  // SIZE_MAX stands for no limit, when the pair is not reduced or all marks are asked for.
  return {scale, left, right, thinned ? markLimitFor(area, pixelsPerKeypoint) : SIZE_MAX,
          thinned ? markLimitFor(area, pixelsPerMatch) : SIZE_MAX};
}

// Looks an image up by its pixel address, size, type and scale, never by comparing content, and
// scales it only when no entry fits. The front entry is the latest used.
cv::Mat CorrespondenceViewer::scaledOnce(const cv::Mat& image, double scale) {
  const auto same = [&](const ScaledImage& kept) {
    return kept.scale == scale && kept.source.data == image.data && kept.source.size() == image.size() &&
           kept.source.type() == image.type();
  };
  std::unique_lock<std::mutex> lock(scaledMutex);
  auto found = std::find_if(scaledImages.begin(), scaledImages.end(), same);
  if (found == scaledImages.end()) {
    // Scaling runs without the lock, so that other threads can use the store meanwhile. Two
    // threads may then scale the same image; the later one drops its copy and takes the stored
    // one.
    lock.unlock();
    const cv::Mat scaled = scaledImage(image, scale);
    lock.lock();
    // Another thread may have scaled it meanwhile.
    found = std::find_if(scaledImages.begin(), scaledImages.end(), same);
    if (found == scaledImages.end()) {
      scaledImages.push_front({image, scale, scaled});
      if (scaledImages.size() > scaledImagesKept) scaledImages.pop_back();
      return scaled;
    }
  }
  // Moves the entry found to the front and keeps the others in order, so A B C with C found
  // becomes C A B. pop_back therefore drops the entry unused for longest.
  std::rotate(scaledImages.begin(), found, found + 1);
  return scaledImages.front().image;
}

void CorrespondenceViewer::scaleAhead(const cv::Mat& first, const cv::Mat& second) {
  const cv::Size full = pairSize(first, second);
  double scale = 1;
  {
    const std::lock_guard<std::mutex> lock(scaledMutex);
    const auto known = scales.find({full.width, full.height});
    // The scale comes from an earlier pair of the same full size, without asking the display;
    // until one has opened there is nothing to go by.
    if (known == scales.end()) return;
    scale = known->second;
  }
  if (scale == 1) return;  // nothing to scale
  scaledOnce(first, scale);
  scaledOnce(second, scale);
}

bool CorrespondenceViewer::drawsAtFullSize(const cv::Mat& first, const cv::Mat& second) {
  // An exact test: a pair shown larger than full size gives false as well.
  return display.drawingScale(pairSize(first, second)) == 1;
}

void CorrespondenceViewer::present(const cv::Mat& picture, const Shown& pair, const char* view, int drawIntensity,
                                   const std::string& marksShown) {
  // Names are set once per pair, with its first picture. shown must have run before this clears
  // newPair, or the opening scale would not be stored.
  if (newPair) {
    display.setImageNames(status.place.rowImage, status.place.columnImage);
    newPair = false;
  }
  status.busy = false;
  // The width of the scaled first image is the column where the second one starts in picture.
  display.show(picture, pair.first.cols, pair.scale);
  status.view = view;
  status.greyLevel = drawIntensity;
  status.marksShown = marksShown;
  refreshStatus();
}

void CorrespondenceViewer::showPair(const cv::Mat& first, const cv::Mat& second) {
  const Shown pair = shown(first, second);
  present(pairPicture(pair.first, pair.second), pair, pairView, status.greyLevel, "");
}

void CorrespondenceViewer::showKeypoints(const cv::Mat& first, const std::vector<cv::KeyPoint>& keypoints1,
                                         const cv::Mat& second, const std::vector<cv::KeyPoint>& keypoints2,
                                         int drawIntensity) {
  const Shown pair = shown(first, second);
  // One limit covers the composed picture, so the keypoints of both images are counted together
  // and thinned by the same step.
  const Thinning thinning = thinningFor(keypoints1.size() + keypoints2.size(), pair.keypointLimit);
  const cv::Mat picture =
      keypointsPicture(pair.first, scaledKeypoints(everyStep(keypoints1, thinning.step), pair.scale), pair.second,
                       scaledKeypoints(everyStep(keypoints2, thinning.step), pair.scale), drawIntensity);
  present(picture, pair, keypointsView, drawIntensity, thinningText(thinning, "keypoints"));
}

void CorrespondenceViewer::showAllMatches(const cv::Mat& first, const cv::Mat& second,
                                          const std::vector<Match>& matches, int drawIntensity) {
  const Shown pair = shown(first, second);
  const Thinning thinning = thinningFor(matches.size(), pair.matchLimit);
  present(allMatchesPicture(pair.first, pair.second, scaledMatches(everyStep(matches, thinning.step), pair.scale),
                            drawIntensity),
          pair, allMatchesView, drawIntensity, thinningText(thinning, "matches"));
}

void CorrespondenceViewer::showMatchesByFilter(const cv::Mat& first, const cv::Mat& second,
                                               const std::vector<Match>& matches, const std::vector<double>& dispgrad,
                                               double median, double dispGradFactor) {
  // The filter is judged on the whole list before any thinning, while dispgrad and matches still
  // share their indexes.
  showTwoColours(first, second, matches, passingFilter(dispgrad, matches.size(), median, dispGradFactor),
                 allMatchesView, "matches");
}

void CorrespondenceViewer::showFilteredMatches(const cv::Mat& first, const cv::Mat& second,
                                               const std::vector<Match>& matches, const std::vector<double>& dispgrad,
                                               double median, double dispGradFactor, int drawIntensity) {
  const Shown pair = shown(first, second);
  // Drawn as 'f' draws the matches that pass, in their order.
  const std::vector<bool> passing = passingFilter(dispgrad, matches.size(), median, dispGradFactor);
  std::vector<Match> filtered;
  for (std::size_t i = 0; i < matches.size(); ++i) {
    if (passing[i]) filtered.push_back(matches[i]);
  }
  // Counts only the matches that pass: with 400 passing out of 10,000, the limit is held against
  // 400, and the rejected ones use up none of it.
  const Thinning thinning = thinningFor(filtered.size(), pair.matchLimit);
  present(allMatchesPicture(pair.first, pair.second, scaledMatches(everyStep(filtered, thinning.step), pair.scale),
                            drawIntensity),
          pair, filteredView, drawIntensity, thinningText(thinning, "filtered matches"));
}

void CorrespondenceViewer::showInliers(const cv::Mat& first, const cv::Mat& second,
                                       const std::vector<Match>& filtered, const std::vector<bool>& inlier) {
  showTwoColours(first, second, filtered, inlier, inliersView, "filtered matches");
}

void CorrespondenceViewer::showTwoColours(const cv::Mat& first, const cv::Mat& second,
                                          const std::vector<Match>& matches, const std::vector<bool>& blue,
                                          const char* view, const char* marks) {
  const Shown pair = shown(first, second);
  const Thinning thinning = thinningFor(matches.size(), pair.matchLimit);
  // matches and blue are thinned by the same step, so that entry i of one still belongs to entry i
  // of the other.
  present(twoColourMatchesPicture(pair.first, pair.second,
                                  scaledMatches(everyStep(matches, thinning.step), pair.scale),
                                  everyStep(blue, thinning.step)),
          pair, view, status.greyLevel, thinningText(thinning, marks));
}

void CorrespondenceViewer::showFilteredPicture(const cv::Mat& picture, const cv::Mat& first, int drawIntensity) {
  // The picture is taken as drawn at full size, hence scale 1. present reads only the scale and
  // the first image's width, so the second image stays empty.
  present(picture, Shown{1, viewableImage(first), cv::Mat(), SIZE_MAX, SIZE_MAX}, filteredView, drawIntensity, "");
}

void CorrespondenceViewer::showFlannMatches(const cv::Mat& first, const std::vector<cv::KeyPoint>& keypoints1,
                                            const cv::Mat& second, const std::vector<cv::KeyPoint>& keypoints2,
                                            const std::vector<cv::DMatch>& allMatches) {
  // Every match, so that its random colours are drawn in the order and
  // number OpenCV's drawing at full size would draw them.
  const Shown pair = shown(first, second);
  // The matches hold indexes into the keypoint lists, not positions. They need no scaling, but the
  // keypoints must not be thinned, or the indexes would lead to other keypoints.
  present(flannMatchesPicture(pair.first, scaledKeypoints(keypoints1, pair.scale), pair.second,
                              scaledKeypoints(keypoints2, pair.scale), allMatches),
          pair, flannView, status.greyLevel, "");
}

void CorrespondenceViewer::showFlannPicture(const cv::Mat& picture, const cv::Mat& first) {
  present(picture, Shown{1, viewableImage(first), cv::Mat(), SIZE_MAX, SIZE_MAX}, flannView, status.greyLevel, "");
}

// Draws nothing itself; the choice takes effect when the next view calls shown.
void CorrespondenceViewer::toggleAllMarks() { allMarks = !allMarks; }

void CorrespondenceViewer::enterPair(const PairPlace& place, bool computing) {
  status.place = place;
  // Opens whole, and drawn for the whole picture.
  status.zoom = display.zoom(PictureDisplay::Zoom::whole);
  newPair = true;
  // Without computing, the status is left for the pair's first present to refresh. With it, busy
  // is set and shown at once, and stays until present clears it.
  if (!computing) return;
  status.busy = true;
  refreshStatus();
  display.showNow();
}

void CorrespondenceViewer::toggleHelp() {
  helpShown = !helpShown;
  display.setOverlay(helpShown ? "Keys (any key hides this)\n" + keyHelpColumns() : "");
}

void CorrespondenceViewer::hideHelp() {
  // The test matters: toggling while the help is hidden would open it.
  if (helpShown) toggleHelp();
}

void CorrespondenceViewer::zoom(PictureDisplay::Zoom step) {
  // Changes the display's zoom and the status line only; marks are drawn for the new scale when a
  // view is next shown.
  status.zoom = display.zoom(step);
  refreshStatus();
}

void CorrespondenceViewer::showFinished(const std::string& resultsFolder) {
  const std::string finished = "The session is finished: every pair is judged.";
  const std::string files = "Its files are in " + resultsFolder;
  const std::string end = "Press any key to end.";
  // Written past status, so a later refreshStatus would replace this title and status line with
  // those of the last pair.
  display.setTitle(finishedTitle);
  display.setStatus(finished + " " + files + ". " + end);
  display.setOverlay(finished + "\n" + files + "\n" + end);
}

// Both texts are made from status alone, so callers change its fields first and call this last.
void CorrespondenceViewer::refreshStatus() {
  display.setTitle(windowTitle(status));
  display.setStatus(statusLine(status));
}
