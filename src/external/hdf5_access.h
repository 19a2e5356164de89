#pragma once

#include <mutex>
#include <string>
#include <vector>

#include <H5Cpp.h>
#include <opencv2/core.hpp>

// What the HDF5 readers and writer share: one lock, since Debian's HDF5 is
// built without thread safety; opening with a message that names the file;
// and reading a dataset of any numeric type into the type asked for, HDF5
// converting (int16 matches, float16 or float64 arrays as h5py writes them).

std::mutex& hdf5Mutex();

// The HDF5 file at path, read only. Throws ExternalInputError naming path
// when it is missing, unreadable or not an HDF5 file.
H5::H5File openHdf5File(const std::string& path);

// Whether location holds an object at the relative path (groups separated
// by '/'), each group on the way included.
bool hasObject(const H5::Group& location, const std::string& path);

// The extent of a dataset, one entry per dimension.
std::vector<hsize_t> shapeOf(const H5::DataSet& dataset);

// The whole dataset as CV_32F (memoryType PredType::NATIVE_FLOAT), CV_32S
// (NATIVE_INT) or CV_8U (NATIVE_UINT8), in a matrix of rows x columns
// elements, which must be its element count.
cv::Mat readDataset(const H5::DataSet& dataset, int rows, int columns, int type);

// "(3, 2)", for messages.
std::string shapeText(const std::vector<hsize_t>& shape);
