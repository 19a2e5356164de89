/*
 * Turns an index into a new pipeline; the cases must keep the order of featureSystemName's table,
 * or names and pipelines disagree.
 */
#include "features/feature_system_factory.h"

#include "features/feature_systems.h"

std::unique_ptr<FeatureSystem> createFeatureSystem(int index) {
  switch (index) {
    case 0:
      return createCornerSystem(CornerMeasure::harris);
    case 1:
      return createCornerSystem(CornerMeasure::minEigenvalue);
    case 2:
      return createSiftSystem();
    case 3:
      return createSurfSystem();
    default:
      return nullptr;
  }
}
