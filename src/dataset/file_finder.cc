#include "dataset/file_finder.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <set>
#include <system_error>
#include <utility>

#include "dataset/image_file.h"
#include "results/results_files.h"

namespace fs = std::filesystem;

namespace {

constexpr char separator = '/';
// What a results folder of a session holds, and how its journal begins
// (whatever its version).
constexpr const char* journalName = ResultsFiles::journal;
constexpr const char* journalMagic = "matchjudge journal ";

std::string landmarkNameOf(const std::string& folder) {
  const std::size_t last = folder.find_last_of(separator);
  return last == std::string::npos ? folder : folder.substr(last + 1);
}

struct Entry {
  std::string name;
  bool isDirectory;
};

// The entries of folder in byte order of their names; empty when the folder
// cannot be listed (error says why). A listing that fails midway keeps what
// it had read.
std::vector<Entry> listFolder(const std::string& folder, std::error_code& error) {
  std::vector<Entry> entries;
  fs::directory_iterator it(folder, error);
  for (; !error && it != fs::directory_iterator(); it.increment(error)) {
    std::error_code typeError;
    // is_directory follows links, so a link to a folder is scanned as one.
    entries.push_back({it->path().filename().string(), it->is_directory(typeError)});
  }
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
  return entries;
}

bool isJournal(const std::string& path) {
  std::error_code error;
  if (!fs::is_regular_file(path, error)) return false;
  std::ifstream in(path, std::ios::binary);
  std::string first(std::char_traits<char>::length(journalMagic), '\0');
  return in.read(first.data(), static_cast<std::streamsize>(first.size())) && first == journalMagic;
}

class Scan {
 public:
  Scan(LandmarkMap& imageFiles, std::vector<std::string>& warnings) : imageFiles(imageFiles), warnings(warnings) {}

  void folder(const std::string& folder) {
    // Links may lead to one folder from many places, or round in a circle:
    // the folder itself is scanned once, by the first path met.
    struct stat status {};
    if (::stat(folder.c_str(), &status) == 0 && !visited.emplace(status.st_dev, status.st_ino).second) return;

    std::error_code error;
    const std::vector<Entry> entries = listFolder(folder, error);
    if (error == std::errc::filename_too_long) {
      warnings.push_back(folder.substr(0, 80) + "... is too deep to be scanned: its path is longer than the system allows");
      return;
    }
    if (error) {
      warnings.push_back("the folder " + folder + " cannot be read (" + error.message() +
                         "): what it holds is not judged");
    }
    if (std::any_of(entries.begin(), entries.end(), [&](const Entry& entry) {
          return entry.name == journalName && !entry.isDirectory && isJournal(folder + separator + entry.name);
        })) {
      warnings.push_back(folder + " is the results folder of a matchjudge session: not scanned as photographs");
      return;
    }
    const std::string landmark = landmarkNameOf(folder);
    for (const Entry& entry : entries) {
      const std::string filePath = folder + separator + entry.name;
      if (entry.isDirectory) {
        this->folder(filePath);
      } else {
        addImage(landmark, folder, filePath);
      }
    }
  }

  // Two images whose names differ only in their extension get one name.
  void warnOfSharedNames() {
    for (const auto& [landmark, paths] : imageFiles) {
      std::map<std::string, std::string> firstWithName;
      for (const std::string& path : paths) {
        const auto [first, isNew] = firstWithName.emplace(imageNameFromPath(path), path);
        if (!isNew) {
          warnings.push_back("images " + first->second + " and " + path + " of landmark " + landmark +
                             " share the name " + first->first + ", which their results show twice");
        }
      }
    }
  }

 private:
  void addImage(const std::string& landmark, const std::string& folder, const std::string& path) {
    const auto [first, isNew] = landmarkFolders.emplace(landmark, folder);
    if (!isNew && first->second != folder && warnedFolders.insert(folder).second) {
      warnings.push_back("the folders " + first->second + " and " + folder + " are both landmark " + landmark +
                         ": their images are judged as one landmark");
    }
    imageFiles[landmark].push_back(path);
  }

  LandmarkMap& imageFiles;
  std::vector<std::string>& warnings;
  std::set<std::pair<dev_t, ino_t>> visited;
  std::map<std::string, std::string> landmarkFolders;  // landmark to the first folder of it
  std::set<std::string> warnedFolders;
};

}  // namespace

std::string FileFinder::resolveFolder(const std::string& argument) {
  if (argument.find("../") == std::string::npos) return argument;
  std::error_code error;
  const fs::path absolute = fs::absolute(argument, error);
  if (error) return argument;
  return absolute.lexically_normal().string();
}

void FileFinder::findImageFiles(LandmarkMap& imageFiles, const std::string& folder) {
  std::error_code error;
  const fs::file_status status = fs::status(folder, error);
  if (!fs::exists(status)) {
    warnings.push_back("the data set folder " + folder + " does not exist");
    return;
  }
  if (!fs::is_directory(status)) {
    warnings.push_back("the data set folder " + folder + " is not a folder");
    return;
  }
  LandmarkMap found;
  Scan scan(found, warnings);
  scan.folder(scanRoot(folder));
  scan.warnOfSharedNames();
  if (found.empty()) warnings.push_back("the data set folder " + folder + " holds no files: there is nothing to judge");
  for (auto& [landmark, paths] : found) {
    std::vector<std::string>& list = imageFiles[landmark];
    list.insert(list.end(), paths.begin(), paths.end());
  }
}

// "set/" as shell completion types it would otherwise put the files of set
// into a landmark with the empty name; the root folder keeps its slash.
std::string FileFinder::scanRoot(const std::string& folder) {
  std::string root = folder;
  while (root.size() > 1 && root.back() == separator) root.pop_back();
  return root;
}
