#pragma once

#include <functional>
#include <string>
#include <vector>

// The status line broken into lines no wider than width, so that nothing of
// it falls off the window's edge. It breaks between its parts, which " | "
// separates, and keeps as many parts on a line as fit; a part wider than a
// line is broken at its spaces, and a word wider than a line wherever it
// must. widthOf measures a text in the same unit as width.
std::vector<std::string> wrapStatus(const std::string& status, int width,
                                    const std::function<int(const std::string&)>& widthOf);
