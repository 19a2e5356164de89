#pragma once

#include <string>

#include "dataset/image_file.h"
#include "features/feature_system.h"

// Names imageFile after path and reads it as grey; returns the warning line
// for standard error when it is not a readable image, else "".
std::string loadImageFile(ImageFile& imageFile, const std::string& landmarkName, const std::string& path);

// The record of path, created and loaded (read once as grey) on first use.
ImageFile& getImageFile(ImageCache& imageCache, const std::string& landmarkName, const std::string& path);

// Computes the keypoints and descriptors of system (in imageFile's slot
// systemIndex) that imageFile still lacks, announcing each on the feature
// console (standard output). Does nothing for a null system.
void ensureFeatures(FeatureSystem* system, int systemIndex, ImageFile& imageFile);
