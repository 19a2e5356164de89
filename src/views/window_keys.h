#pragma once

#include <cstddef>
#include <string>

// The keys of the window, written once: the commands read their codes from
// here, and --help, the window's help overlay and the README list them in
// this order and with these words (a test holds the README to it).
//
// A code is what the window's key wait returns: the plain character of a
// letter or sign (the window cannot tell Shift+y from y), or for the arrow
// keys their X11 key symbol, which OpenCV's Qt and GTK windows both report.
namespace keys {
constexpr int match = 'y';
constexpr int mismatch = 'n';
constexpr int undo = 'u';
constexpr int filtered = 'd';
constexpr int allMatches = 'f';
constexpr int keypoints = 'k';
constexpr int pair = 'c';
constexpr int flann = 'm';
constexpr int inliers = 'r';
constexpr int darker = ',';
constexpr int lighter = '.';
constexpr int blackOrWhite = 'b';
constexpr int colourMode = 'o';
constexpr int evidence = 'e';
constexpr int allMarks = 'a';
constexpr int zoomIn = '+';
constexpr int zoomOut = '-';
constexpr int wholePicture = '0';
constexpr int panLeft = 0xFF51;
constexpr int panUp = 0xFF52;
constexpr int panRight = 0xFF53;
constexpr int panDown = 0xFF54;
constexpr int help = 'h';
}  // namespace keys

struct WindowKey {
  int code;
  const char* name;  // as the key's cap shows it
  const char* what;  // what it does, in a few words
};

inline constexpr WindowKey windowKeys[] = {
    {keys::match, "y", "the pair is matched correctly"},
    {keys::mismatch, "n", "it is not"},
    {keys::undo, "u", "take back the previous answer of the row"},
    {keys::filtered, "d", "filtered matches (the first view)"},
    {keys::allMatches, "f", "all matches"},
    {keys::keypoints, "k", "keypoints"},
    {keys::pair, "c", "the two images alone"},
    {keys::flann, "m", "OpenCV's FLANN matches"},
    {keys::inliers, "r", "RANSAC view: inliers of the homography blue, others orange"},
    {keys::darker, ",", "darker marks"},
    {keys::lighter, ".", "lighter marks"},
    {keys::blackOrWhite, "b", "black or white marks"},
    {keys::colourMode, "o", "colour mode: f draws matches the filter passes blue, others orange"},
    {keys::evidence, "e", "evidence (counts, RANSAC inliers, ground truth) in the status line"},
    {keys::allMarks, "a", "every mark of a large pair, or again only as many as can be told apart"},
    {keys::zoomIn, "+", "zoom in, twice as large"},
    {keys::zoomOut, "-", "zoom out"},
    {keys::wholePicture, "0", "the whole picture again"},
    {keys::panLeft, "Left", "when zoomed, look further left"},
    {keys::panRight, "Right", "look further right"},
    {keys::panUp, "Up", "look further up"},
    {keys::panDown, "Down", "look further down"},
    {keys::help, "h", "this help, until the next key"},
};

// One line per key, "  y      the pair is matched correctly", each ended
// by a newline, for a terminal.
std::string keyHelpLines();
// The same for the window, whose font is not of fixed width: the name and
// the words are separated by a tab, which the window aligns.
std::string keyHelpColumns();
