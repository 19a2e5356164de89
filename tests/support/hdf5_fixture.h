#pragma once

#include <string>
#include <vector>

#include <H5Cpp.h>

// Writes HDF5 files as the field's toolboxes do, dataset by dataset, with
// the HDF5 library itself: a test states the shapes and the stored types.
class Hdf5Fixture {
 public:
  explicit Hdf5Fixture(const std::string& path) : file(path, H5F_ACC_TRUNC) {}

  // The dataset at path (its groups created as needed) of the given shape,
  // stored as fileType, from values in row-major order.
  template <class T>
  void write(const std::string& path, const std::vector<hsize_t>& shape, const std::vector<T>& values,
             const H5::PredType& fileType) {
    const std::size_t slash = path.rfind('/');
    H5::Group group = groups(slash == std::string::npos ? "" : path.substr(0, slash));
    const H5::DataSpace space(static_cast<int>(shape.size()), shape.data());
    H5::DataSet dataset = group.createDataSet(path.substr(slash + 1), fileType, space);
    if (!values.empty()) dataset.write(values.data(), memoryType<T>());
  }

  void close() { file.close(); }

 private:
  template <class T>
  static const H5::PredType& memoryType() {
    if constexpr (std::is_same_v<T, float>) return H5::PredType::NATIVE_FLOAT;
    if constexpr (std::is_same_v<T, double>) return H5::PredType::NATIVE_DOUBLE;
    if constexpr (std::is_same_v<T, int>) return H5::PredType::NATIVE_INT;
    if constexpr (std::is_same_v<T, unsigned char>) return H5::PredType::NATIVE_UINT8;
  }

  H5::Group groups(const std::string& path) {
    H5::Group location = file.openGroup("/");
    std::size_t start = 0;
    while (start < path.size()) {
      const std::size_t slash = path.find('/', start);
      const std::string name = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
      location = location.nameExists(name) ? location.openGroup(name) : location.createGroup(name);
      if (slash == std::string::npos) break;
      start = slash + 1;
    }
    return location;
  }

  H5::H5File file;
};
