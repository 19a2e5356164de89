/*
 * Checks that the size of a picture is found from its header, and that other input gives no value
 * instead of an error. Good headers come from files OpenCV writes, broken ones from short byte
 * strings written as they are.
 */
#include "dataset/image_header.h"

#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>

#include "support/temp_folder.h"

namespace {

struct EncodedCase {
  const char* name;
  std::vector<int> parameters;
};

class HeaderOfAWrittenImage : public testing::TestWithParam<EncodedCase> {};

// Width and height differ and exceed one byte, so that swapped or cut
// fields show.
TEST_P(HeaderOfAWrittenImage, GivesItsSize) {
  TempFolder folder;
  const std::string path = folder.file(GetParam().name);
  // cv::Mat takes rows first and cv::Size2l width first, so 300, 517 here is expected as 517, 300
  // below.
  ASSERT_TRUE(cv::imwrite(path, cv::Mat(300, 517, CV_8UC3, cv::Scalar(1, 2, 3)), GetParam().parameters));
  EXPECT_EQ(imageSizeFromHeader(path), std::optional<cv::Size2l>(cv::Size2l(517, 300)));
}

// GoogleTest allows only letters, digits and underscores in these names, so the dot of "a.png" has
// to go. First letter and index give a_0, a_1 and p_2, the index keeping the first two apart.
INSTANTIATE_TEST_SUITE_P(Formats, HeaderOfAWrittenImage,
                         testing::Values(EncodedCase{"a.png", {}}, EncodedCase{"a.jpg", {}},
                                         EncodedCase{"progressive.jpg", {cv::IMWRITE_JPEG_PROGRESSIVE, 1}}),
                         [](const auto& info) { return std::string(info.param.name).substr(0, 1) + "_" +
                                                       std::to_string(info.index); });

class HeaderOfOtherBytes : public testing::TestWithParam<std::string> {};

TEST_P(HeaderOfOtherBytes, GivesNothing) {
  TempFolder folder;
  std::ofstream(folder.file("f"), std::ios::binary) << GetParam();
  EXPECT_EQ(imageSizeFromHeader(folder.file("f")), std::nullopt);
}

// The explicit lengths keep zero bytes inside the strings; without them a string would end at its
// first zero.
INSTANTIATE_TEST_SUITE_P(
    Bytes, HeaderOfOtherBytes,
    testing::Values(std::string(), std::string("x"), std::string("not a picture\n"),
                    std::string("\x89PNG\r\n\x1a\n", 8),                             // signature alone
                    std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIEND", 16),             // no IHDR first
                    std::string("\xff\xd8", 2), std::string("\xff\xd8\xff\xe0\x00", 5),  // cut in a segment
                    std::string("\xff\xd8\xff\xda\x00\x08", 6),                      // scan before any frame
                    std::string("\xff\xd8\xff\xe0\x00\x10JFIF", 10)));               // segment beyond the end

TEST(ImageHeader, GivesNothingForAMissingFile) {
  EXPECT_EQ(imageSizeFromHeader("/nonexistent/a.png"), std::nullopt);
}

}  // namespace
