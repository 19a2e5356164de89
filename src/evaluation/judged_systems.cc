/*
 * Lists the built-in feature systems by index, and reduces a list of systems to its names in the
 * same order.
 */
#include "evaluation/judged_systems.h"

#include "features/feature_system.h"

JudgedSystems builtInSystems() {
  JudgedSystems systems;
  for (int index = 0; index < featureSystemCount; ++index) systems.push_back({featureSystemName(index), index});
  return systems;
}

std::vector<std::string> systemNamesOf(const JudgedSystems& systems) {
  std::vector<std::string> names;
  for (const JudgedSystem& system : systems) names.push_back(system.name);
  return names;
}
