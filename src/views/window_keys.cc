/*
 * Formats the windowKeys table as text in table order, padded for a terminal or tabbed for the
 * window.
 */
#include "views/window_keys.h"

#include <algorithm>
#include <cstring>

std::string keyHelpLines() {
  std::size_t nameWidth = 0;
  for (const WindowKey& key : windowKeys) nameWidth = std::max(nameWidth, std::strlen(key.name));
  std::string lines;
  for (const WindowKey& key : windowKeys) {
    // The longest name, "Right", has 5 characters, so "y" gets 5 + 2 - 1 = 6 spaces.
    lines += "  " + std::string(key.name) + std::string(nameWidth + 2 - std::strlen(key.name), ' ') + key.what + "\n";
  }
  return lines;
}

std::string keyHelpColumns() {
  std::string lines;
  for (const WindowKey& key : windowKeys) lines += std::string(key.name) + "\t" + key.what + "\n";
  return lines;
}
