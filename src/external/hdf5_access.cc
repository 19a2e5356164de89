/*
 * Helpers over the HDF5 C++ library for opening files, testing paths and reading whole datasets.
 * None of them takes the lock: the caller must hold hdf5Mutex() around the calls and for as long
 * as it uses the objects they return.
 */
#include "external/hdf5_access.h"

#include <fstream>

#include "external/external_features.h"

std::mutex& hdf5Mutex() {
  static std::mutex mutex;
  return mutex;
}

namespace {

// HDF5 prints its error stack on standard error by default; every failure
// is reported here instead, by a message of our own.
const bool quietLibrary = [] {
  H5::Exception::dontPrint();
  return true;
}();

}  // namespace

H5::H5File openHdf5File(const std::string& path) {
  (void)quietLibrary;
  // Tried as a plain file first, so that a missing or unreadable one is told apart from one that
  // is not HDF5.
  if (!std::ifstream(path, std::ios::binary)) throw ExternalInputError(path + ": cannot be read");
  try {
    if (!H5::H5File::isHdf5(path)) throw ExternalInputError(path + ": not an HDF5 file");
    return H5::H5File(path, H5F_ACC_RDONLY);
  } catch (const H5::Exception& error) {
    throw ExternalInputError(path + ": not a readable HDF5 file (" + error.getDetailMsg() + ")");
  }
}

// HDF5 raises an error, instead of answering no, when a group on the way is missing. Hence each
// prefix is tested in turn: for "bridge/a.jpg" first "bridge", then "bridge/a.jpg".
bool hasObject(const H5::Group& location, const std::string& path) {
  std::string prefix;
  std::size_t start = 0;
  while (start <= path.size()) {
    const std::size_t slash = path.find('/', start);
    const std::size_t end = slash == std::string::npos ? path.size() : slash;
    prefix += (prefix.empty() ? "" : "/") + path.substr(start, end - start);
    if (!location.nameExists(prefix)) return false;
    if (slash == std::string::npos) return true;
    start = slash + 1;
  }
  return false;
}

std::vector<hsize_t> shapeOf(const H5::DataSet& dataset) {
  const H5::DataSpace space = dataset.getSpace();
  std::vector<hsize_t> shape(static_cast<std::size_t>(space.getSimpleExtentNdims()));
  // A scalar dataset has no dimensions and gives an empty shape, which callers refuse by its size.
  if (!shape.empty()) space.getSimpleExtentDims(shape.data());
  return shape;
}

cv::Mat readDataset(const H5::DataSet& dataset, int rows, int columns, int type) {
  cv::Mat values(rows, columns, type);
  if (values.total() == 0) return values;
  const H5::PredType& memoryType = type == CV_32F   ? H5::PredType::NATIVE_FLOAT
                                   : type == CV_32S ? H5::PredType::NATIVE_INT
                                                    : H5::PredType::NATIVE_UINT8;
  dataset.read(values.ptr(), memoryType);
  return values;
}

std::string shapeText(const std::vector<hsize_t>& shape) {
  std::string text = "(";
  for (std::size_t i = 0; i < shape.size(); ++i) text += (i ? ", " : "") + std::to_string(shape[i]);
  // One dimension is written with a trailing comma, (5,), as Python does.
  return text + (shape.size() == 1 ? ",)" : ")");
}
