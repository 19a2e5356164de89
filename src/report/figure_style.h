#pragma once

#include <optional>
#include <string>
#include <vector>

#include "report/figure_canvas.h"

// The colours and type of the report's figures. Each colour means one thing
// wherever it appears, and none depends on telling red from green: blue and
// orange are the two verdicts; a grey ramp the geometric evidence; a
// sequential ramp (viridis) shares in a heat map. Raters are told apart by
// position and name, never by colour, so that any number of them can be
// shown.

inline const RgbColour black{0, 0, 0};
inline const RgbColour grey{0.45, 0.45, 0.45};
inline const RgbColour gridGrey{0.88, 0.88, 0.88};
inline const RgbColour white{1, 1, 1};
// Blue and orange stay apart for colour-blind readers too (ColorBrewer).
inline const RgbColour matchColour{33 / 255.0, 102 / 255.0, 172 / 255.0};
inline const RgbColour mismatchColour{230 / 255.0, 97 / 255.0, 1 / 255.0};
inline const RgbColour unjudgedColour{0.93, 0.93, 0.93};
// Geometric evidence, from verified to no homography at all (drawn white
// with an outline).
inline const RgbColour verifiedColour{0.15, 0.15, 0.15};
inline const RgbColour tooFewInliersColour{0.45, 0.45, 0.45};
inline const RgbColour lowRatioColour{0.72, 0.72, 0.72};

// A share in [0, 1] on the viridis ramp (van der Walt and Smith), which
// stays ordered in lightness for every kind of colour vision and in grey.
RgbColour shareColour(double share);

inline const TextStyle titleStyle{15, true, black};
inline const TextStyle headingStyle{10.5, true, black};
inline const TextStyle bodyStyle{8, false, black};
inline const TextStyle smallStyle{7, false, grey};
inline const TextStyle axisStyle{7, false, grey};

// "44%" for 0.444 (with decimals after the point when asked).
std::string percentLabel(double share, int decimals = 0);

// "0.57" for 0.5714; "-" for none; never "-0.00".
std::string decimalLabel(std::optional<double> value);

// "[0.41, 0.70]" for an interval; empty for none.
std::string intervalLabel(const std::optional<struct ShareInterval>& interval, bool asPercent);
