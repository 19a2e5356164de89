#pragma once

#include <string>
#include <vector>

#include "external/external_system.h"

// One system a session judges: a built-in pipeline, or an outside one whose
// features (and maybe matches) come from files.
struct JudgedSystem {
  std::string name;
  int builtInIndex = -1;                     // its feature system index; -1 for an outside system
  const ExternalSystem* external = nullptr;  // an outside system, alive for the whole session
};

// The systems of a session in the order judged.
using JudgedSystems = std::vector<JudgedSystem>;

// HARRIS, KLT, SIFT and SURF, in this order.
JudgedSystems builtInSystems();

std::vector<std::string> systemNamesOf(const JudgedSystems& systems);
