#pragma once

#include <optional>
#include <string>

#include "dataset/file_finder.h"

// A photograph of the data set and its size in megapixels.
struct PhotographSize {
  std::string path;
  double megapixels = 0;
};

// The first photograph of imageFiles, in session order, whose header
// announces more than megapixels; none when no PNG or JPEG does. Nothing is
// decoded, so this costs a few bytes read per file.
std::optional<PhotographSize> firstPhotographAbove(const LandmarkMap& imageFiles, double megapixels);

// The photographs' size above which matchjudge suggests computing features
// on smaller copies: beyond it, a pair's first features take seconds and a
// gigabyte and more.
constexpr double suggestedFeatureMegapixels = 6;

// The one line for standard error that says what --feature-megapixels would
// do for photograph.
std::string featureMegapixelsHint(const PhotographSize& photograph);
