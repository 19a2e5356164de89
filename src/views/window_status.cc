#include "views/window_status.h"

namespace {

const char* const separator = " | ";

std::string placeText(const PairPlace& place, const char* between) {
  return place.landmark + between + place.system + between + place.rowImage + " x " + place.columnImage + between +
         "pair " + std::to_string(place.pairNumber) + "/" + std::to_string(place.pairCount) + between + "landmark " +
         std::to_string(place.landmarkNumber) + "/" + std::to_string(place.landmarkCount);
}

std::string marksText(const WindowStatus& status) {
  std::string text = "marks grey " + std::to_string(status.greyLevel);
  if (status.colourMarks) text += ", colour mode: in f blue passes the filter, orange is rejected";
  return text;
}

}  // namespace

std::string windowTitle(const PairPlace& place) {
  if (place.pairCount == 0) return windowName;
  return std::string(windowName) + ": " + placeText(place, ", ");
}

std::string statusLine(const WindowStatus& status) {
  std::string line = status.extra.empty() ? std::string() : status.extra + separator;
  if (status.place.pairCount != 0) line += placeText(status.place, separator) + separator;
  line += "view " + status.view + separator + marksText(status);
  if (!status.lastAction.empty()) line += separator + status.lastAction;
  return line + separator + "h: help";
}

std::string recordedAction(bool match, const std::string& rowImage, const std::string& columnImage) {
  return std::string("recorded ") + (match ? "match" : "mismatch") + " for " + rowImage + " -> " + columnImage;
}

std::string undoneAction(const std::string& rowImage, const std::string& columnImage) {
  return "undone: " + rowImage + " -> " + columnImage;
}
