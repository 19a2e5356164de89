#pragma once

#include <string>

// text as a gzip file holds it, as cv::FileStorage writes a file whose name
// ends in ".gz" (and reads it back).
std::string gzipped(const std::string& text);

// Whether path names a file that cv::FileStorage would compress.
bool namesGzipFile(const std::string& path);
