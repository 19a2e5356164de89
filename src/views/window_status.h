#pragma once

#include <cstddef>
#include <string>

// What the window says besides its picture: the title, which tells where in
// the session the pair on screen stands, and the status line below the
// picture, which starts with what was done last and adds what is shown.

// The pair on screen and its place in the session; numbers count from 1.
struct PairPlace {
  std::string landmark;
  std::size_t landmarkNumber = 0;  // of landmarkCount, in the session's order
  std::size_t landmarkCount = 0;
  std::string system;  // HARRIS, KLT, SIFT or SURF
  std::size_t systemNumber = 0;  // of systemCount
  std::size_t systemCount = 0;
  std::string rowImage;
  std::string columnImage;
  std::size_t pairNumber = 0;  // of pairCount, in the system's block of the landmark
  std::size_t pairCount = 0;
  std::size_t pairsBefore = 0;  // in the whole session, of sessionPairCount
  std::size_t sessionPairCount = 0;
};

struct WindowStatus {
  PairPlace place;
  // The pair of place is being computed: what the window shows is still
  // the pair before.
  bool busy = false;
  std::string view;         // the view on screen, as its key and name
  std::string marksShown;   // how many of the view's marks are drawn, when not all
  int greyLevel = 255;      // of the grey marks
  bool colourMarks = false;  // the colour mode: 'f' tells passing and rejected matches apart
  std::string lastAction;   // what the latest answer or undo did; empty before the first
  // Set by whoever has more to say about the pair (for example evidence on
  // it), after what the window shows.
  std::string extra;
  int zoom = 1;  // of the picture, 1 when all of it is seen
};

// The window's name, which scripts find it by.
constexpr const char* windowName = "Correspond";

// "Correspond: bridge 1/2, HARRIS 1/4, a x b, pair 2/4, 3% of the session";
// "Correspond: computing HARRIS a x b ..." while busy; only the name while
// no pair has been placed.
std::string windowTitle(const WindowStatus& status);

// The last action first, so that no window is too narrow to show it; then
// the busy state or the place, the view, the marks, the extra text and the
// zoom, separated by " | ".
std::string statusLine(const WindowStatus& status);

// The last actions, naming the pair row -> column.
std::string recordedAction(bool match, const std::string& rowImage, const std::string& columnImage);
std::string undoneAction(const std::string& rowImage, const std::string& columnImage);
constexpr const char* nothingToUndoAction = "nothing to undo";
