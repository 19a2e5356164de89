#pragma once

#include <optional>
#include <string>
#include <vector>

#include "report/figure_canvas.h"

// The colours and type of the report's figure.

inline const RgbColour black{0, 0, 0};
inline const RgbColour grey{0.45, 0.45, 0.45};
inline const RgbColour gridGrey{0.88, 0.88, 0.88};
// Blue and orange stay apart for colour-blind readers too.
inline const RgbColour matchColour{33 / 255.0, 102 / 255.0, 172 / 255.0};
inline const RgbColour mismatchColour{230 / 255.0, 97 / 255.0, 1 / 255.0};
inline const RgbColour unjudgedColour{0.86, 0.86, 0.86};
// Okabe and Ito's colour-blind-safe palette, for the raters' bars.
inline const std::vector<RgbColour> raterColours = {
    {0, 0.447, 0.698},     {0.902, 0.624, 0},     {0, 0.620, 0.451},     {0.835, 0.369, 0},
    {0.800, 0.475, 0.655}, {0.337, 0.706, 0.914}, {0.941, 0.894, 0.259}, {0, 0, 0}};

inline const TextStyle titleStyle{15, true, black};
inline const TextStyle headingStyle{10.5, true, black};
inline const TextStyle bodyStyle{8, false, black};
inline const TextStyle smallStyle{6.5, false, grey};
inline const TextStyle axisStyle{7, false, grey};

// "44%" for 0.444 (with decimals after the point when asked).
std::string percentLabel(double share, int decimals = 0);

// "0.57" for 0.5714; "-" for none.
std::string decimalLabel(std::optional<double> value);
