#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>

// The landmark file of landmark Tower (images a, b, c) after a run that
// ended before SIFT: its HARRIS and KLT blocks.
inline const std::string towerHarrisAndKlt =
    "HARRIS,a,b,c\n"
    "a,1,0,0,\n"
    "b,0,1,1,\n"
    "c,0,0,1,\n"
    "KLT,a,b,c\n"
    "a,1,1,0,\n"
    "b,1,1,0,\n"
    "c,0,0,1,\n";

// A fresh folder under the system's temporary folder, removed with all it
// holds when the test ends.
class TemporaryFolder {
 public:
  TemporaryFolder() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "matchjudge-report-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot create " + pattern);
    path_ = pattern;
  }
  ~TemporaryFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }

  // Writes content as it stands, creating the folders on the way.
  void write(const std::string& relativePath, const std::string& content) const {
    const std::filesystem::path file = path_ / relativePath;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << content;
  }

  std::string read(const std::string& relativePath) const {
    std::ifstream in(path_ / relativePath, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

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
