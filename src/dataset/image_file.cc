#include "dataset/image_file.h"

#include "dataset/grey_image.h"

std::string imageNameFromPath(const std::string& path) {
  // The folder goes first, so that a dot in a folder name never counts.
  const std::string::size_type lastSeparator = path.rfind('/');
  std::string name = lastSeparator == std::string::npos ? path : path.substr(lastSeparator + 1);
  // A name that would be empty without its extension (".hidden") keeps
  // it: the title, the console and the CSV header need a name.
  const std::string::size_type lastDot = name.rfind('.');
  if (lastDot != std::string::npos && lastDot != 0) name.erase(lastDot);
  return name;
}

void ImageFile::setNames(const std::string& landmarkName, const std::string& path) {
  landmark = landmarkName;
  name = imageNameFromPath(path);
  unloaded = false;
}

std::string ImageFile::getDisplayName() const { return landmark + "[" + name + "]"; }

std::vector<std::string> imageNamesFromPaths(const std::vector<std::string>& paths) {
  std::vector<std::string> names;
  names.reserve(paths.size());
  for (const std::string& path : paths) names.push_back(imageNameFromPath(path));
  return names;
}

std::string loadImageFile(ImageFile& imageFile, const std::string& landmarkName, const std::string& path) {
  imageFile.setNames(landmarkName, path);
  std::string refusal;
  imageFile.image = readGreyImage(path, &refusal);
  if (!imageFile.image.empty()) return "";
  return "warning: " + refusal + ", judged without features: " + path + "\n";
}
