/*
 * Keeps system names and indices in step through one table, and checks proposed outside names
 * against it. It also supplies the default two-step run of a pipeline, which a system may
 * override.
 */
#include "features/feature_system.h"

#include <cctype>

std::string featureSystemName(int index) {
  static const char* const names[featureSystemCount] = {"HARRIS", "KLT", "SIFT", "SURF"};
  if (index < 0 || index >= featureSystemCount) return "";
  return names[index];
}

int featureSystemIndex(const std::string& name) {
  // The match is exact and case-sensitive: "SIFT" gives 2, "sift" gives -1.
  for (int index = 0; index < featureSystemCount; ++index)
    if (featureSystemName(index) == name) return index;
  return -1;
}

std::vector<std::string> builtInSystemNames() {
  std::vector<std::string> names;
  for (int index = 0; index < featureSystemCount; ++index) names.push_back(featureSystemName(index));
  return names;
}

std::vector<std::string> systemsOrBuiltIn(const std::vector<std::string>& named) {
  return named.empty() ? builtInSystemNames() : named;
}

std::string outsideSystemNameFault(const std::string& name) {
  if (name.empty()) return "a system needs a name";
  if (name.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_.+-") !=
      std::string::npos) {
    return "the system name \"" + name + "\" may hold only letters, digits and _ . + -";
  }
  // Upper-casing a copy finds clashes in any case: "Sift" becomes "SIFT", index 2, and is refused,
  // while the message still quotes the name as given.
  std::string upper = name;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (featureSystemIndex(upper) >= 0) {
    return "the outside system \"" + name + "\" would clash with the built-in system " + upper +
           "; give it another name";
  }
  return "";
}

void FeatureSystem::detectAndDescribe(const cv::Mat& image, std::vector<cv::KeyPoint>& keypoints,
                                      cv::Mat& descriptors) {
  // Detection must come first: the second step describes the list it leaves, and may shorten that
  // list.
  detectKeypoints(image, keypoints);
  computeDescriptors(image, keypoints, descriptors);
}
