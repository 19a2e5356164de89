#pragma once

#include <map>
#include <string>
#include <vector>

// Landmark name to the paths of its files, in scan order. std::map orders
// the names byte by byte (bytes as unsigned), so "Tower" precedes "bridge".
using LandmarkMap = std::map<std::string, std::vector<std::string>>;

// Turns the command-line argument into the data set folder and scans that
// folder tree into landmarks: every folder that directly holds files is one
// landmark, named by the folder's own name.
class FileFinder {
 public:
  // An argument that climbs with "../" becomes absolute and normalised; any
  // other argument is used as typed.
  std::string resolveFolder(const std::string& argument);

  // Appends every file below folder to the landmark of its own folder,
  // depth first, each folder's entries in byte order of their names.
  // Each folder is visited once, however many links lead to it. Results
  // folders of matchjudge sessions (those holding a journal) are left out.
  // Folders that cannot be listed contribute nothing but a warning.
  void findImageFiles(LandmarkMap& imageFiles, const std::string& folder);

  // The folder text that findImageFiles starts its paths with: folder
  // without trailing separators.
  static std::string scanRoot(const std::string& folder);

  // What the scans found that the user should hear of, one line each: a
  // data set folder that is missing, no folder or without files; results
  // folders left out; same-named landmark folders merged; images of one
  // landmark that share a name; folders too deep to be listed, or that
  // cannot be read.
  std::vector<std::string> warnings;
};
