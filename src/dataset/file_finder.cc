#include "dataset/file_finder.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <system_error>

namespace fs = std::filesystem;

namespace {

constexpr char separator = '/';

std::string landmarkNameOf(const std::string& folder) {
  const std::size_t last = folder.find_last_of(separator);
  return last == std::string::npos ? folder : folder.substr(last + 1);
}

struct Entry {
  std::string name;
  bool isDirectory;
};

// The entries of folder in byte order of their names; empty when the folder
// cannot be listed. A listing that fails midway keeps what it had read.
std::vector<Entry> listFolder(const std::string& folder) {
  std::vector<Entry> entries;
  std::error_code error;
  fs::directory_iterator it(folder, error);
  for (; !error && it != fs::directory_iterator(); it.increment(error)) {
    std::error_code typeError;
    // is_directory follows links, so a link to a folder is scanned as one.
    entries.push_back({it->path().filename().string(), it->is_directory(typeError)});
  }
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
  return entries;
}

// Scans folder; ancestors holds the canonical paths of the folders being
// scanned above it, so that a link leading back into its own tree is not
// followed round and round.
void scanFolder(LandmarkMap& imageFiles, const std::string& folder, std::set<fs::path>& ancestors) {
  std::error_code error;
  const fs::path canonical = fs::canonical(folder, error);
  if (!error && !ancestors.insert(canonical).second) return;

  const std::string landmark = landmarkNameOf(folder);
  for (const Entry& entry : listFolder(folder)) {
    const std::string filePath = folder + separator + entry.name;
    if (entry.isDirectory) {
      scanFolder(imageFiles, filePath, ancestors);
    } else {
      imageFiles[landmark].push_back(filePath);
    }
  }
  if (!error) ancestors.erase(canonical);
}

}  // namespace

std::string FileFinder::resolveFolder(const std::string& argument) {
  if (argument.find("../") == std::string::npos) return argument;
  std::error_code error;
  const fs::path absolute = fs::absolute(argument, error);
  if (error) return argument;
  return absolute.lexically_normal().string();
}

void FileFinder::findImageFiles(LandmarkMap& imageFiles, const std::string& folder) {
  std::set<fs::path> ancestors;
  scanFolder(imageFiles, scanRoot(folder), ancestors);
}

// "set/" as shell completion types it would otherwise put the files of set
// into a landmark with the empty name; the root folder keeps its slash.
std::string FileFinder::scanRoot(const std::string& folder) {
  std::string root = folder;
  while (root.size() > 1 && root.back() == separator) root.pop_back();
  return root;
}
