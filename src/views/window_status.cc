/*
 * Builds the title and the status line from one WindowStatus, without keeping any state. Both
 * share the wording for the place and for a pair being computed, so they cannot disagree about
 * them; they differ in the separator and in how much they add.
 */
#include "views/window_status.h"

namespace {

const std::string separator = " | ";

std::string ofCount(std::size_t number, std::size_t count) {
  return std::to_string(number) + "/" + std::to_string(count);
}

// The share of the session's pairs answered before this one, in whole
// per cent, rounded down so that 100% means done.
std::string sessionShare(const PairPlace& place) {
  // A session without pairs counts as 0%, which avoids the division by zero. Multiplying first
  // keeps the fraction: 299 of 300 gives 29900 / 300 = 99.
  const std::size_t percent = place.sessionPairCount == 0 ? 0 : place.pairsBefore * 100 / place.sessionPairCount;
  return std::to_string(percent) + "% of the session";
}

std::string placeText(const PairPlace& place, const std::string& between) {
  return place.landmark + " " + ofCount(place.landmarkNumber, place.landmarkCount) + between + place.system + " " +
         ofCount(place.systemNumber, place.systemCount) + between + place.rowImage + " x " + place.columnImage +
         between + "pair " + ofCount(place.pairNumber, place.pairCount) + between + sessionShare(place);
}

std::string busyText(const PairPlace& place) {
  return "computing " + place.system + " " + place.rowImage + " x " + place.columnImage + " ...";
}

std::string marksText(const WindowStatus& status) {
  std::string text = "marks grey " + std::to_string(status.greyLevel);
  if (status.colourMarks) text += separator + "colour mode: in f blue passes the filter, orange is rejected";
  return text;
}

}  // namespace

std::string windowTitle(const WindowStatus& status) {
  const PairPlace& place = status.place;
  // A pairCount of 0 means that no pair is placed; tested before busy, so the title then stays the
  // bare name even while computing.
  if (place.pairCount == 0) return windowName;
  if (status.busy) return std::string(windowName) + ": " + busyText(place);
  return std::string(windowName) + ": " + placeText(place, ", ");
}

std::string statusLine(const WindowStatus& status) {
  std::string line = status.lastAction.empty() ? std::string() : status.lastAction + separator;
  // Ends here while busy, because view, marks and zoom would describe the pair still on screen,
  // not the one named.
  if (status.busy) return line + busyText(status.place);
  if (status.place.pairCount != 0) line += placeText(status.place, separator) + separator;
  line += "view " + status.view + separator;
  if (!status.marksShown.empty()) line += status.marksShown + separator;
  // The one piece present in every line that is not busy: optional pieces before it bring their
  // separator behind them, those after it in front, so none is doubled or left dangling.
  line += marksText(status);
  if (!status.extra.empty()) line += separator + status.extra;
  if (status.zoom > 1) line += separator + "zoom x" + std::to_string(status.zoom) + ", 0: whole picture";
  return line + separator + "h: help";
}

std::string recordedAction(bool match, const std::string& rowImage, const std::string& columnImage) {
  return std::string("recorded ") + (match ? "match" : "mismatch") + " for " + rowImage + " -> " + columnImage;
}

std::string undoneAction(const std::string& rowImage, const std::string& columnImage) {
  return "undone: " + rowImage + " -> " + columnImage;
}
