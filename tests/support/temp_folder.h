#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include <gtest/gtest.h>

// A fresh folder under the system's temporary directory, removed with
// everything in it when the test ends.
class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "matchjudge-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "cannot create a folder from " << pattern;
    path_ = pattern;
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::string string() const { return path_.string(); }

  // The path of name inside the folder.
  std::string file(const std::string& name) const { return (path_ / name).string(); }

  // Writes text to the file at relative, creating its folders.
  std::filesystem::path write(const std::string& relative, const std::string& text = "") const {
    const std::filesystem::path file = path_ / relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
    return file;
  }

  // The content of the file at relative.
  std::string read(const std::string& relative) const;

  // Every entry below the folder with the content of its files, to show
  // that something left the folder as it was.
  std::map<std::string, std::string> snapshot() const {
    std::map<std::string, std::string> entries;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(path_)) {
      const std::string relative = std::filesystem::relative(entry.path(), path_).string();
      entries[relative] = entry.is_regular_file() ? read(relative) : "<folder>";
    }
    return entries;
  }

 private:
  std::filesystem::path path_;
};

inline std::string readFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::string TempFolder::read(const std::string& relative) const { return readFile(path_ / relative); }

// How many copies replaceFileDurably left beside path: entries of its
// folder named ".<name>." and six characters.
inline int copiesLeftBeside(const std::filesystem::path& path) {
  const std::string prefix = "." + path.filename().string() + ".";
  int copies = 0;
  for (const auto& entry : std::filesystem::directory_iterator(path.parent_path())) {
    const std::string name = entry.path().filename().string();
    copies += name.size() == prefix.size() + 6 && name.compare(0, prefix.size(), prefix) == 0;
  }
  return copies;
}
