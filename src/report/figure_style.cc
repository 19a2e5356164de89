/*
 * Turns shares, numbers and intervals into the colours and text the figures show, keeping no state
 * between calls. An interval's bounds go through percentLabel or decimalLabel, and both end in
 * withoutNegativeZero, so the sign is judged on the rounded text and not on the number.
 */
#include "report/figure_style.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <iomanip>
#include <sstream>

#include "report/wilson_interval.h"

namespace {

// A formatted number that rounds to zero reads as zero, not "-0.00".
std::string withoutNegativeZero(std::string text) {
  // "-0.00" and "-0%" hold no other digit and lose their sign; "-0.01" holds a 1 and keeps it.
  if (text[0] == '-' && text.find_first_not_of("-0.%") == std::string::npos) text.erase(0, 1);
  return text;
}

// viridis at 0, 1/8, ..., 1 (R's viridis(9)).
const std::array<RgbColour, 9> viridis = {{{68 / 255.0, 1 / 255.0, 84 / 255.0},
                                           {72 / 255.0, 40 / 255.0, 120 / 255.0},
                                           {62 / 255.0, 74 / 255.0, 137 / 255.0},
                                           {49 / 255.0, 104 / 255.0, 142 / 255.0},
                                           {38 / 255.0, 130 / 255.0, 142 / 255.0},
                                           {31 / 255.0, 158 / 255.0, 137 / 255.0},
                                           {53 / 255.0, 183 / 255.0, 121 / 255.0},
                                           {109 / 255.0, 205 / 255.0, 89 / 255.0},
                                           {253 / 255.0, 231 / 255.0, 37 / 255.0}}};

// A multiple of the table's 8 gaps, so every fourth step lands exactly on a table colour.
constexpr double shareSteps = 32;

}  // namespace

RgbColour shareColour(double share) {
  // In steps of 1/32, as the key shows them: a reader tells no finer steps
  // apart, and cells of one colour are drawn as one path.
  const double step = std::round(std::clamp(share, 0.0, 1.0) * shareSteps) / shareSteps;
  const double position = step * (viridis.size() - 1);
  // The cap keeps below + 1 inside the table: a share of 1 gives position 8, below 7 and t 1, the
  // last colour. A share of 0.3 rounds to 10/32, position 2.5, halfway between entries 2 and 3.
  const size_t below = std::min(static_cast<size_t>(position), viridis.size() - 2);
  const double t = position - static_cast<double>(below);
  const RgbColour& a = viridis[below];
  const RgbColour& b = viridis[below + 1];
  return {a.red + t * (b.red - a.red), a.green + t * (b.green - a.green),
          a.blue + t * (b.blue - a.blue)};
}

std::string percentLabel(double share, int decimals) {
  std::ostringstream text;
  text << std::fixed << std::setprecision(decimals) << share * 100 << '%';
  return withoutNegativeZero(text.str());
}

std::string decimalLabel(std::optional<double> value) {
  if (!value) return "-";
  std::ostringstream text;
  text << std::fixed << std::setprecision(2) << *value;
  return withoutNegativeZero(text.str());
}

std::string intervalLabel(const std::optional<ShareInterval>& interval, bool asPercent) {
  if (!interval) return "";
  const auto label = [&](double value) {
    if (!asPercent) return decimalLabel(value);
    std::string percent = percentLabel(value);
    // Relies on percentLabel ending in a one-byte "%": 0.41 to 0.7 becomes "[41, 70]".
    percent.pop_back();
    return percent;
  };
  return "[" + label(interval->low) + ", " + label(interval->high) + "]";
}
