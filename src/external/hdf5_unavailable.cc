// A build without the HDF5 library: every HDF5 file is refused with the
// reason, and folders of FileStorage files are read as ever.

#include "external/hdf5_features_file.h"
#include "external/hdf5_matches_file.h"

namespace {

[[noreturn]] void refuse(const std::string& path) {
  throw ExternalInputError(path + ": this build of matchjudge reads and writes no HDF5 files (libhdf5-dev was "
                           "not found when it was built); a folder of " + std::string(".yml.gz") +
                           " features files can be used instead");
}

}  // namespace

std::unique_ptr<FeatureSource> openHdf5FeaturesFile(const std::string& path) { refuse(path); }

struct Hdf5FeaturesWriter::File {};
Hdf5FeaturesWriter::Hdf5FeaturesWriter(const std::string& path) : path(path) { refuse(path); }
Hdf5FeaturesWriter::~Hdf5FeaturesWriter() = default;
void Hdf5FeaturesWriter::add(const std::string&, const ImageFeatures&) { refuse(path); }
void Hdf5FeaturesWriter::commit() { refuse(path); }

struct MatchesFile::File {};
MatchesFile::MatchesFile(const std::string& path) : path_(path) { refuse(path); }
MatchesFile::~MatchesFile() = default;
std::optional<std::vector<int>> MatchesFile::matches0(const std::string&, const std::string&) const {
  refuse(path_);
}
