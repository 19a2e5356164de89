#pragma once

#include <memory>
#include <string>
#include <vector>

#include "dataset/file_finder.h"
#include "evaluation/judged_systems.h"
#include "external/external_system.h"

// The systems of one session, with the outside ones opened and checked.
struct SessionSystems {
  JudgedSystems judged;
  std::vector<std::unique_ptr<ExternalSystem>> opened;
};

// The images of every landmark of imageFiles (scanned from folder), in
// walk order, with their sizes: read from a PNG's or JPEG's header, else
// by decoding; none for a file that is not a readable image.
std::vector<std::vector<SizedImage>> sizedImagesOf(const LandmarkMap& imageFiles, const std::string& folder);

// The systems named, in this order: built-in ones by their names, the
// others from externals, which must name each of them and nothing else.
// Opens and checks each outside system against images. Throws
// ExternalInputError naming the fault.
SessionSystems openSessionSystems(const std::vector<std::string>& names,
                                  const std::vector<ExternalSystemFiles>& externals,
                                  const std::vector<std::vector<SizedImage>>& images);

// One line for the console about an outside system: where its features and
// matches come from, and how many there are.
std::string describeExternalSystem(const ExternalSystem& system);
