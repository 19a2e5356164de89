#include "dataset/grey_image.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>

#include "support/temp_folder.h"

namespace {

void writeBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// A PNG whose header announces a 1000000 x 1000000 grey image: imread raises
// for it instead of returning an empty image.
std::string pngOfAnAbsurdSize() {
  const unsigned char bytes[] = {
      0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a,                          // signature
      0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52,                          // header chunk
      0x00, 0x0f, 0x42, 0x40, 0x00, 0x0f, 0x42, 0x40,                          // width, height
      0x08, 0x00, 0x00, 0x00, 0x00, 0x79, 0x06, 0x67, 0xa1,                    // 8-bit grey, CRC
      0x00, 0x00, 0x00, 0x0b, 0x49, 0x44, 0x41, 0x54,                          // data chunk
      0x78, 0x9c, 0x63, 0x60, 0x80, 0x01, 0x00, 0x00, 0x0a, 0x00, 0x01,        // ten zero bytes
      0x7f, 0x80, 0x74, 0x5e,                                                  // CRC
      0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82}; // end chunk
  return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

TEST(ReadGreyImage, ReadsColourAsOneChannelOfBytes) {
  TempFolder folder;
  cv::Mat colour(8, 12, CV_8UC3, cv::Scalar(10, 200, 30));
  ASSERT_TRUE(cv::imwrite(folder.file("colour.png"), colour));
  const cv::Mat grey = readGreyImage(folder.file("colour.png"));
  EXPECT_EQ(grey.type(), CV_8UC1);
  EXPECT_EQ(grey.size(), cv::Size(12, 8));
}

TEST(ReadGreyImage, GivesAnEmptyImageForWhatIsNoImage) {
  TempFolder folder;
  writeBytes(folder.file("note.txt"), "not a picture\n");
  writeBytes(folder.file("truncated.jpg"), "\xff\xd8\xff\xe0");
  writeBytes(folder.file("absurd.png"), pngOfAnAbsurdSize());
  for (const char* name : {"note.txt", "truncated.jpg", "absurd.png", "missing.png"}) {
    cv::Mat image;
    EXPECT_NO_THROW(image = readGreyImage(folder.file(name))) << name;
    EXPECT_TRUE(image.empty()) << name;
  }
}

// A named pipe in a landmark folder is listed like any file; opening it
// for reading would wait for a writer that never comes.
TEST(ReadGreyImage, GivesAnEmptyImageForANamedPipeWithoutWaiting) {
  TempFolder folder;
  const std::string pipe = folder.file("pipe.png");
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  auto reading = std::async(std::launch::async, [&] { return readGreyImage(pipe); });
  const bool returned = reading.wait_for(std::chrono::seconds(2)) == std::future_status::ready;
  if (!returned) {
    // Lets the blocked read see the end of the pipe, so that the test ends.
    const int writer = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
    if (writer >= 0) ::close(writer);
  }
  EXPECT_TRUE(returned) << "the read waited on the pipe";
  EXPECT_TRUE(reading.get().empty());
}

TEST(ReadGreyImage, ReadsAnImageThroughALink) {
  TempFolder folder;
  ASSERT_TRUE(cv::imwrite(folder.file("a.png"), cv::Mat(4, 6, CV_8UC1, cv::Scalar(7))));
  std::filesystem::create_symlink(folder.file("a.png"), folder.file("link.png"));
  EXPECT_EQ(readGreyImage(folder.file("link.png")).size(), cv::Size(6, 4));
}

}  // namespace

namespace {

// Sets the pixel limit for one test and puts the default back.
class PixelLimit {
 public:
  explicit PixelLimit(std::uint64_t pixels) { limitImagePixels(pixels); }
  ~PixelLimit() { limitImagePixels(defaultMaxImagePixels); }
};

TEST(ReadGreyImage, RefusesAnImageAboveThePixelLimitNamingItsSize) {
  TempFolder folder;
  for (const char* name : {"a.png", "a.jpg"}) {
    ASSERT_TRUE(cv::imwrite(folder.file(name), cv::Mat(40, 30, CV_8UC1, cv::Scalar(7))));
    const PixelLimit limit(1199);
    std::string refusal;
    EXPECT_TRUE(readGreyImage(folder.file(name), &refusal).empty()) << name;
    EXPECT_EQ(refusal, "an image of 30 x 40 pixels, above the limit of 0.001199 megapixels") << name;
  }
}

TEST(ReadGreyImage, ReadsAnImageAtThePixelLimit) {
  TempFolder folder;
  ASSERT_TRUE(cv::imwrite(folder.file("a.png"), cv::Mat(40, 30, CV_8UC1, cv::Scalar(7))));
  const PixelLimit limit(1200);
  std::string refusal;
  EXPECT_EQ(readGreyImage(folder.file("a.png"), &refusal).size(), cv::Size(30, 40));
  EXPECT_EQ(refusal, "");
}

TEST(ReadGreyImage, SaysWhyAFileIsNotRead) {
  TempFolder folder;
  writeBytes(folder.file("note.txt"), "not a picture\n");
  std::string refusal;
  readGreyImage(folder.file("note.txt"), &refusal);
  EXPECT_EQ(refusal, "not a readable image");
  // The default is generous for real photographs, and the absurd PNG above
  // is refused by it before imread is asked.
  EXPECT_GE(defaultMaxImagePixels, 100'000'000u);
  writeBytes(folder.file("absurd.png"), pngOfAnAbsurdSize());
  readGreyImage(folder.file("absurd.png"), &refusal);
  EXPECT_EQ(refusal.rfind("an image of 1000000 x 1000000 pixels", 0), 0u) << refusal;
}

}  // namespace
