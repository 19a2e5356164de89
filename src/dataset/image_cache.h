#pragma once

#include <string>

#include "dataset/image_file.h"
#include "features/feature_system.h"

// The record of path, created and loaded (read once as grey) on first use.
ImageFile& getImageFile(ImageCache& imageCache, const std::string& landmarkName, const std::string& path);

// Computes the keypoints and descriptors of systemIndex that imageFile still
// lacks, announcing each on standard output. Does nothing for a null system.
void ensureFeatures(FeatureSystem* system, int systemIndex, ImageFile& imageFile);
