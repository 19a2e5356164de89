#pragma once

#include "dataset/image_file.h"
#include "features/feature_system.h"

// Computes the keypoints and descriptors of system (in imageFile's slot
// systemIndex) that imageFile still lacks, announcing each on the feature
// console (standard output). Does nothing for a null system.
void ensureFeatures(FeatureSystem* system, int systemIndex, ImageFile& imageFile);
