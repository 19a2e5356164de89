/*
 * Looks up the match indices of an image pair in an open HDF5 file. The handle lives as long as
 * the object, and its opening, use and closing here all happen under the lock from hdf5Mutex(). A
 * lookup keeps absence, an empty optional, apart from malformed content, which throws with file
 * and group in the message.
 */
#include "external/hdf5_matches_file.h"

#include <algorithm>

#include "external/hdf5_access.h"

struct MatchesFile::File {
  H5::H5File file;
};

MatchesFile::MatchesFile(const std::string& path) : path_(path) {
  const std::lock_guard<std::mutex> lock(hdf5Mutex());
  file = std::make_unique<File>(File{openHdf5File(path)});
}

MatchesFile::~MatchesFile() {
  const std::lock_guard<std::mutex> lock(hdf5Mutex());
  // Reset by hand because the member would otherwise be destroyed after the lock is released.
  file.reset();
}

std::optional<std::vector<int>> MatchesFile::matches0(const std::string& image0, const std::string& image1) const {
  const std::string name = pairName(image0, image1);
  const std::string place = path_ + ":/" + name;
  // Taken outside the try block, so the handles opened inside it close before the lock is
  // released.
  const std::lock_guard<std::mutex> lock(hdf5Mutex());
  try {
    // Anything but a group under this name counts as absent, which sends pairMatches on to the
    // reversed pair.
    if (!hasObject(file->file, name) || file->file.childObjType(name) != H5O_TYPE_GROUP) return std::nullopt;
    const H5::Group group = file->file.openGroup(name);
    if (!group.nameExists("matches0")) throw ExternalInputError(place + ": no matches0");
    const H5::DataSet matches = group.openDataSet("matches0");
    const std::vector<hsize_t> shape = shapeOf(matches);
    if (shape.size() != 1 || matches.getTypeClass() != H5T_INTEGER) {
      throw ExternalInputError(place + "/matches0: of shape " + shapeText(shape) +
                               " where N0 integers (one per keypoint of image 0) are expected");
    }
    // Only the shape of the scores is compared; their values are not read.
    if (group.nameExists("matching_scores0") && shapeOf(group.openDataSet("matching_scores0")) != shape) {
      throw ExternalInputError(place + "/matching_scores0: of shape " +
                               shapeText(shapeOf(group.openDataSet("matching_scores0"))) + " where matches0 is " +
                               shapeText(shape));
    }
    const cv::Mat values = readDataset(matches, static_cast<int>(shape[0]), 1, CV_32S);
    return std::vector<int>(values.begin<int>(), values.end<int>());
  } catch (const H5::Exception& error) {
    throw ExternalInputError(place + ": cannot be read (" + error.getDetailMsg() + ")");
  }
}
