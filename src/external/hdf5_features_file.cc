/*
 * Reads and writes features files with one HDF5 group per image, holding keypoints, descriptors,
 * scores and image size as separate datasets. The file keeps one descriptor per column and
 * ImageFeatures one per row, so both directions transpose. Reading, adding and committing hold
 * hdf5Mutex() around their HDF5 calls. The writer fills a copy beside the target: add() puts in
 * one image at a time, commit() moves the copy onto the target, and destruction without a commit
 * deletes it.
 */
#include "external/hdf5_features_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "external/hdf5_access.h"
#include "results/durable_file.h"

namespace {

// Where the writer puts the file until it is whole.
std::string copyBeside(const std::string& path) { return path + ".writing"; }

bool isNumeric(const H5::DataSet& dataset) {
  const H5T_class_t type = dataset.getTypeClass();
  return type == H5T_FLOAT || type == H5T_INTEGER;
}

class Hdf5FeaturesFile : public FeatureSource {
 public:
  // Takes no lock itself; openHdf5FeaturesFile holds it during construction.
  explicit Hdf5FeaturesFile(const std::string& path) : path(path), file(openHdf5File(path)) {}

  std::string placeOf(const DataSetImage& image) const override { return path + ":/" + image.relativePath; }

  bool holds(const DataSetImage& image) const override {
    const std::lock_guard<std::mutex> lock(hdf5Mutex());
    try {
      // The existence test comes first because asking for the type of an absent object throws. A
      // dataset under the image's name does not count as its features.
      return hasObject(file, image.relativePath) && file.childObjType(image.relativePath) == H5O_TYPE_GROUP;
    } catch (const H5::Exception&) {
      return false;
    }
  }

  ImageFeatures read(const DataSetImage& image) const override {
    const std::string place = placeOf(image);
    ImageFeatures features;
    {
      // The block keeps the lock until the group and dataset handles are gone, since closing them
      // calls HDF5 too. The form check needs no HDF5 and runs unlocked.
      const std::lock_guard<std::mutex> lock(hdf5Mutex());
      try {
        // ExternalInputError is not an H5::Exception, so this message and those of readGroup pass
        // the catch below unchanged.
        if (!hasObject(file, image.relativePath)) throw ExternalInputError(place + ": no such group in the file");
        features = readGroup(file.openGroup(image.relativePath), place);
      } catch (const H5::Exception& error) {
        throw ExternalInputError(place + ": cannot be read (" + error.getDetailMsg() + ")");
      }
    }
    checkFeatureForm(features, place);
    return features;
  }

 private:
  static ImageFeatures readGroup(const H5::Group& group, const std::string& place) {
    ImageFeatures features;
    if (!group.nameExists("keypoints")) throw ExternalInputError(place + ": no keypoints");
    const H5::DataSet keypoints = group.openDataSet("keypoints");
    const std::vector<hsize_t> shape = shapeOf(keypoints);
    // An image without keypoints still needs the shape (0, 2); a flat (0,) is refused.
    if (shape.size() != 2 || shape[1] != 2 || !isNumeric(keypoints)) {
      throw ExternalInputError(place + "/keypoints: of shape " + shapeText(shape) +
                               " where N x 2 numbers (x, y) are expected");
    }
    const int count = static_cast<int>(shape[0]);
    const cv::Mat points = readDataset(keypoints, count, 2, CV_32F);
    // The 1.0f is the keypoint's size, which this format does not hold. The response stays at its
    // default of 0 unless scores are read below.
    for (int i = 0; i < count; ++i) features.keypoints.emplace_back(points.at<float>(i, 0), points.at<float>(i, 1), 1.0f);

    if (group.nameExists("descriptors")) {
      const H5::DataSet descriptors = group.openDataSet("descriptors");
      const std::vector<hsize_t> columns = shapeOf(descriptors);
      // 500 keypoints with 128 values each must come as (128, 500); (500, 128) is refused.
      if (columns.size() != 2 || static_cast<int>(columns[1]) != count) {
        throw ExternalInputError(place + "/descriptors: of shape " + shapeText(columns) + " where D x " +
                                 std::to_string(count) + " (one column per keypoint) is expected");
      }
      const H5::DataType type = descriptors.getDataType();
      // uint8 is the one integer type accepted: int8 fails the sign test, int16 the size test.
      // getIntType is asked only once the class is known to be integer. Floats of other widths
      // pass and are converted to CV_32F when read.
      const bool isByte = descriptors.getTypeClass() == H5T_INTEGER && type.getSize() == 1 &&
                          descriptors.getIntType().getSign() == H5T_SGN_NONE;
      if (descriptors.getTypeClass() != H5T_FLOAT && !isByte) {
        throw ExternalInputError(place + "/descriptors: neither float nor uint8");
      }
      const cv::Mat byColumn = readDataset(descriptors, static_cast<int>(columns[0]), count, isByte ? CV_8U : CV_32F);
      // Turned to one row per keypoint. Without keypoints the matrix stays empty, so the form
      // check passes over it.
      if (count > 0) features.descriptors = byColumn.t();
    }

    if (group.nameExists("scores")) {
      const H5::DataSet scores = group.openDataSet("scores");
      const std::vector<hsize_t> scoreShape = shapeOf(scores);
      if (scoreShape.size() != 1 || static_cast<int>(scoreShape[0]) != count || !isNumeric(scores)) {
        throw ExternalInputError(place + "/scores: of shape " + shapeText(scoreShape) + " where " +
                                 std::to_string(count) + " numbers (one per keypoint) are expected");
      }
      const cv::Mat values = readDataset(scores, count, 1, CV_32F);
      for (int i = 0; i < count; ++i) features.keypoints[i].response = values.at<float>(i);
    }

    if (group.nameExists("image_size")) {
      const H5::DataSet size = group.openDataSet("image_size");
      const std::vector<hsize_t> sizeShape = shapeOf(size);
      if (sizeShape.size() != 1 || sizeShape[0] != 2 || !isNumeric(size)) {
        throw ExternalInputError(place + "/image_size: of shape " + shapeText(sizeShape) +
                                 " where 2 numbers (width, height) are expected");
      }
      // HDF5 converts the stored type, such as the 64-bit integers add() writes, to int. The width
      // comes first.
      const cv::Mat values = readDataset(size, 2, 1, CV_32S);
      features.imageSize = cv::Size(values.at<int>(0), values.at<int>(1));
    }
    return features;
  }

  const std::string path;
  const H5::H5File file;
};

// Creates the groups of path below location that are not there yet.
H5::Group createGroups(H5::Group location, const std::string& path) {
  // Goes down one name at a time: "bridge/a.jpg" opens or creates "bridge", then "a.jpg" inside
  // it. Images of one landmark thus share its group.
  std::size_t start = 0;
  for (;;) {
    const std::size_t slash = path.find('/', start);
    const std::string name = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    location = location.nameExists(name) ? location.openGroup(name) : location.createGroup(name);
    if (slash == std::string::npos) return location;
    start = slash + 1;
  }
}

void writeDataset(H5::Group& group, const char* name, const H5::PredType& fileType, const cv::Mat& values,
                  std::vector<hsize_t> shape) {
  const H5::DataSpace space(static_cast<int>(shape.size()), shape.data());
  H5::DataSet dataset = group.createDataSet(name, fileType, space);
  // The dataset already exists at this point, so an image without keypoints still gets the (0, 2)
  // keypoints that readGroup asks for.
  if (values.total() == 0) return;
  const H5::PredType& memoryType = values.depth() == CV_32F   ? H5::PredType::NATIVE_FLOAT
                                   : values.depth() == CV_32S ? H5::PredType::NATIVE_INT
                                                              : H5::PredType::NATIVE_UINT8;
  // HDF5 reads one packed block from memory, while a matrix cut out of a larger one has gaps
  // between its rows; cloning packs it.
  const cv::Mat continuous = values.isContinuous() ? values : values.clone();
  dataset.write(continuous.ptr(), memoryType);
}

}  // namespace

std::unique_ptr<FeatureSource> openHdf5FeaturesFile(const std::string& path) {
  const std::lock_guard<std::mutex> lock(hdf5Mutex());
  return std::make_unique<Hdf5FeaturesFile>(path);
}

// Owns the open HDF5 handle. Resetting the pointer to it closes the file, so that too is done
// under the lock.
struct Hdf5FeaturesWriter::File {
  H5::H5File file;
};

Hdf5FeaturesWriter::Hdf5FeaturesWriter(const std::string& path) : path(path) {
  const std::lock_guard<std::mutex> lock(hdf5Mutex());
  try {
    // Truncating replaces a copy left by an interrupted run. A file already at path stays
    // untouched until commit().
    file = std::make_unique<File>(File{H5::H5File(copyBeside(path), H5F_ACC_TRUNC)});
  } catch (const H5::Exception& error) {
    throw ExternalInputError("cannot write " + path + " (" + error.getDetailMsg() + ")");
  }
}

Hdf5FeaturesWriter::~Hdf5FeaturesWriter() {
  // An empty pointer means commit() got past closing the file and has itself renamed or removed
  // the copy.
  if (!file) return;
  {
    const std::lock_guard<std::mutex> lock(hdf5Mutex());
    file.reset();
  }
  std::remove(copyBeside(path).c_str());
}

// Must come before commit(), which empties file. Adding the same image twice throws, since its
// datasets already exist.
void Hdf5FeaturesWriter::add(const std::string& relativePath, const ImageFeatures& features) {
  const int count = static_cast<int>(features.keypoints.size());
  cv::Mat points(count, 2, CV_32F), scores(count, 1, CV_32F);
  for (int i = 0; i < count; ++i) {
    points.at<float>(i, 0) = features.keypoints[i].pt.x;
    points.at<float>(i, 1) = features.keypoints[i].pt.y;
    scores.at<float>(i) = features.keypoints[i].response;
  }
  const std::lock_guard<std::mutex> lock(hdf5Mutex());
  try {
    H5::Group group = createGroups(file->file.openGroup("/"), relativePath);
    // The file types are fixed as little-endian, so the stored layout does not depend on the
    // machine; HDF5 converts from the memory type.
    writeDataset(group, "keypoints", H5::PredType::IEEE_F32LE, points, {hsize_t(count), 2});
    if (count > 0 && !features.descriptors.empty()) {
      const cv::Mat& rows = features.descriptors;
      const H5::PredType& type = rows.depth() == CV_8U ? H5::PredType::STD_U8LE : H5::PredType::IEEE_F32LE;
      // 500 rows of 128 values are stored as (128, 500), the layout readGroup expects.
      writeDataset(group, "descriptors", type, rows.t(), {hsize_t(rows.cols), hsize_t(count)});
    }
    writeDataset(group, "scores", H5::PredType::IEEE_F32LE, scores, {hsize_t(count)});
    if (features.imageSize) {
      const cv::Mat size = (cv::Mat_<int>(2, 1) << features.imageSize->width, features.imageSize->height);
      writeDataset(group, "image_size", H5::PredType::STD_I64LE, size, {2});
    }
  } catch (const H5::Exception& error) {
    throw ExternalInputError("cannot write " + relativePath + " into " + path + " (" + error.getDetailMsg() + ")");
  }
}

void Hdf5FeaturesWriter::commit() {
  const std::string copy = copyBeside(path);
  {
    const std::lock_guard<std::mutex> lock(hdf5Mutex());
    try {
      // Closed explicitly because a failure to flush can be caught and reported here, which a
      // destructor could not do.
      file->file.close();
    } catch (const H5::Exception& error) {
      throw ExternalInputError("cannot write " + path + " (" + error.getDetailMsg() + ")");
    }
    file.reset();
  }
  // The copy is synced before the rename, so that after a crash path does not name a file whose
  // data never reached the disk. fsync works on the file, not on the handle that wrote it, so a
  // read-only descriptor will do.
  const int fd = ::open(copy.c_str(), O_RDONLY | O_CLOEXEC);
  const bool synced = fd >= 0 && ::fsync(fd) == 0;
  // Saved at once, because close() may change errno. It is used only when opening or syncing
  // failed; a failed rename sets its own.
  const int syncError = errno;
  if (fd >= 0) ::close(fd);
  if (!synced || std::rename(copy.c_str(), path.c_str()) != 0) {
    const std::string why = std::strerror(synced ? errno : syncError);
    std::remove(copy.c_str());
    throw ExternalInputError("cannot write " + path + ": " + why);
  }
  // The rename itself lasts through a crash only once the folder's entry is on disk.
  syncFolderOf(path);
}
