/*
 * Looks for a photograph large enough to be worth a hint, using the sizes in the file headers, and
 * words that hint for the console. The search stops at the first hit, so later files are not
 * opened.
 */
#include "dataset/large_photographs.h"

#include <sstream>

#include "dataset/grey_image.h"
#include "dataset/image_header.h"

std::optional<PhotographSize> firstPhotographAbove(const LandmarkMap& imageFiles, double megapixels) {
  for (const auto& [landmark, paths] : imageFiles) {
    for (const std::string& path : paths) {
      const std::optional<cv::Size2l> size = imageSizeFromHeader(path);
      if (!size) continue;
      const double found = static_cast<double>(size->width) * static_cast<double>(size->height) / pixelsPerMegapixel;
      // Strictly above: 3000 x 2000 pixels are exactly 6 megapixels and do not exceed a limit of
      // 6.
      if (found > megapixels) return PhotographSize{path, found};
    }
  }
  return std::nullopt;
}

std::string featureMegapixelsHint(const PhotographSize& photograph) {
  std::ostringstream line;
  // Three significant digits: 24.16 megapixels are printed as 24.2.
  line.precision(3);
  line << "matchjudge: note: " << photograph.path << " has " << photograph.megapixels
       << " megapixels; --feature-megapixels " << suggestedFeatureMegapixels
       << " would compute features on copies of at most " << suggestedFeatureMegapixels
       << " megapixels, in a fraction of the time and memory, with views, evidence and ground truth still in the "
          "photographs' own pixels";
  return line.str();
}
