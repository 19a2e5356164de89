#pragma once

#include <optional>
#include <string>

#include <opencv2/core.hpp>

// The width and height that the header of the PNG or JPEG file at path
// announces, read from its first bytes without decoding anything; nothing
// for other formats and for a header that cannot be read.
//
// PNG: the IHDR chunk that must follow the signature (width and height as
// big-endian 32-bit numbers). JPEG: the first start-of-frame segment
// (markers C0 to CF but C4, C8 and CC), found by walking the segments'
// lengths from the start-of-image marker.
std::optional<cv::Size2l> imageSizeFromHeader(const std::string& path);
