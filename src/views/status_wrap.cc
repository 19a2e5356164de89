/*
 * Breaks a text on three levels, each taking over what is too wide for the one before: parts at "
 * | ", words at spaces, then single characters. One greedy fill serves the first two levels with
 * different glue and a different fallback. All levels append to the same vector, so the lines come
 * out in reading order.
 */
#include "views/status_wrap.h"

namespace {

const std::string partSeparator = " | ";

std::vector<std::string> split(const std::string& text, const std::string& separator) {
  std::vector<std::string> pieces;
  std::size_t start = 0;
  // Adjacent separators give an empty piece, and an empty text gives one empty piece.
  for (std::size_t at = text.find(separator); at != std::string::npos; at = text.find(separator, start)) {
    pieces.push_back(text.substr(start, at - start));
    start = at + separator.size();
  }
  pieces.push_back(text.substr(start));
  return pieces;
}

// Greedy filling: pieces joined by glue while the line stays within width.
// A piece that alone is too wide is left to breakPiece.
void fill(const std::vector<std::string>& pieces, const std::string& glue, int width,
          const std::function<int(const std::string&)>& widthOf,
          const std::function<void(const std::string&)>& breakPiece, std::vector<std::string>& lines) {
  std::string line;
  for (const std::string& piece : pieces) {
    if (!line.empty() && widthOf(line + glue + piece) <= width) {
      line += glue + piece;
      continue;
    }
    // The finished line goes out before breakPiece adds its own, which keeps the order; the glue
    // at the break is dropped.
    if (!line.empty()) lines.push_back(line);
    line.clear();
    if (widthOf(piece) <= width) {
      line = piece;
    } else {
      breakPiece(piece);
    }
  }
  if (!line.empty()) lines.push_back(line);
}

void breakWord(const std::string& word, int width, const std::function<int(const std::string&)>& widthOf,
               std::vector<std::string>& lines) {
  std::string line;
  for (const char c : word) {
    // A line takes its first character unmeasured, so even a width below one character makes
    // progress. With width 3 and unit-wide characters, "abcdefgh" becomes "abc", "def", "gh".
    if (!line.empty() && widthOf(line + c) > width) {
      lines.push_back(line);
      line.clear();
    }
    line += c;
  }
  if (!line.empty()) lines.push_back(line);
}

}  // namespace

std::vector<std::string> wrapStatus(const std::string& status, int width,
                                    const std::function<int(const std::string&)>& widthOf) {
  std::vector<std::string> lines;
  const auto breakPart = [&](const std::string& part) {
    fill(split(part, " "), " ", width, widthOf,
         [&](const std::string& word) { breakWord(word, width, widthOf, lines); }, lines);
  };
  fill(split(status, partSeparator), partSeparator, width, widthOf, breakPart, lines);
  return lines;
}
