#pragma once

#include <cstddef>
#include <string>

// What the window says besides its picture: the title, which tells where in
// the session the pair on screen stands, and the status line below the
// picture, which adds what is shown and what was done last.

// The pair on screen and its place in the session; numbers count from 1.
struct PairPlace {
  std::string landmark;
  std::size_t landmarkNumber = 0;  // of landmarkCount, in the session's order
  std::size_t landmarkCount = 0;
  std::string system;  // HARRIS, KLT, SIFT or SURF
  std::string rowImage;
  std::string columnImage;
  std::size_t pairNumber = 0;  // of pairCount, in the system's block of the landmark
  std::size_t pairCount = 0;
};

struct WindowStatus {
  PairPlace place;
  std::string view;         // the view on screen, as its key and name
  int greyLevel = 255;      // of the grey marks
  bool colourMarks = false;  // the colour mode: 'f' tells passing and rejected matches apart
  std::string lastAction;   // what the latest answer or undo did; empty before the first
  // Set by whoever has more to say about the pair (for example evidence on
  // it); shown first, where a narrow window does not cut it off.
  std::string extra;
};

// The window's name, which scripts find it by.
constexpr const char* windowName = "Correspond";

// "Correspond: bridge, HARRIS, a x b, pair 2/4, landmark 1/2"; only the
// name while no pair has been placed.
std::string windowTitle(const PairPlace& place);

// The extra text, the place as the title gives it, then the view, the
// marks and the last action, separated by " | ".
std::string statusLine(const WindowStatus& status);

// The last actions, naming the pair row -> column.
std::string recordedAction(bool match, const std::string& rowImage, const std::string& columnImage);
std::string undoneAction(const std::string& rowImage, const std::string& columnImage);
constexpr const char* nothingToUndoAction = "nothing to undo";
