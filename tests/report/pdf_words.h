#pragma once

#include <algorithm>
#include <cstdio>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

// The words of a PDF as poppler's pdftotext -bbox places them: per page
// its size and every word's box, in points from the page's top left.

struct PdfWord {
  std::string text;
  double xMin, yMin, xMax, yMax;
};

struct PdfPage {
  double width = 0, height = 0;
  std::vector<PdfWord> words;
};

inline std::string commandOutput(const std::string& command) {
  std::unique_ptr<FILE, decltype(&pclose)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe) return "";
  std::string output;
  char buffer[4096];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe.get())) > 0;) output.append(buffer, n);
  return output;
}

inline std::vector<PdfPage> pdfWords(const std::string& path) {
  const std::string html = commandOutput("pdftotext -bbox '" + path + "' - 2>&1");
  std::vector<PdfPage> pages;
  const std::regex page(R"re(<page width="([0-9.]+)" height="([0-9.]+)">)re");
  const std::regex word(
      R"re(<word xMin="([0-9.-]+)" yMin="([0-9.-]+)" xMax="([0-9.-]+)" yMax="([0-9.-]+)">([^<]*)</word>)re");
  std::istringstream lines(html);
  for (std::string line; std::getline(lines, line);) {
    std::smatch match;
    if (std::regex_search(line, match, page)) {
      pages.push_back({std::stod(match[1]), std::stod(match[2]), {}});
    } else if (std::regex_search(line, match, word) && !pages.empty()) {
      pages.back().words.push_back({match[5], std::stod(match[1]), std::stod(match[2]),
                                    std::stod(match[3]), std::stod(match[4])});
    }
  }
  return pages;
}

// The first pair of words on a page whose boxes overlap by more than
// tolerance points each way, as "a / b"; empty when there is none.
inline std::string overlappingWords(const PdfPage& page, double tolerance = 0.3) {
  for (size_t i = 0; i < page.words.size(); ++i)
    for (size_t j = i + 1; j < page.words.size(); ++j) {
      const PdfWord& a = page.words[i];
      const PdfWord& b = page.words[j];
      const double x = std::min(a.xMax, b.xMax) - std::max(a.xMin, b.xMin);
      const double y = std::min(a.yMax, b.yMax) - std::max(a.yMin, b.yMin);
      if (x > tolerance && y > tolerance)
        return "\"" + a.text + "\" at (" + std::to_string(a.xMin) + ", " + std::to_string(a.yMin) +
               ") / \"" + b.text + "\" at (" + std::to_string(b.xMin) + ", " +
               std::to_string(b.yMin) + ")";
    }
  return "";
}

// The nearest distance of any word to the page's edge.
inline double nearestToEdge(const PdfPage& page) {
  double nearest = 1e9;
  for (const PdfWord& w : page.words)
    nearest = std::min({nearest, w.xMin, w.yMin, page.width - w.xMax, page.height - w.yMax});
  return nearest;
}
