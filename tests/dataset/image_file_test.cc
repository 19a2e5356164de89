/*
 * Covers how a record gets its names from a landmark and a path, and how loading adds the grey
 * pixels. Naming works on the path text alone, while loading also reads the file and returns its
 * warning as text, empty on success. A record counts as loaded once it is named, whether or not it
 * holds an image.
 */
#include "dataset/image_file.h"

#include <fstream>

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>

#include "support/temp_folder.h"

namespace {

struct NameCase {
  const char* path;
  const char* name;
};

class ImageNameFromPath : public testing::TestWithParam<NameCase> {};

// The order matters for "my.photos/Tower/shot": cutting at the last dot of the whole path first
// would leave "my".
TEST_P(ImageNameFromPath, DropsFolderThenLastExtension) {
  EXPECT_EQ(imageNameFromPath(GetParam().path), GetParam().name);
}

// A leading dot starts a name and not an extension, so ".hidden" stays whole while ".hidden.png"
// loses ".png". A backslash is an ordinary character here, not a separator.
INSTANTIATE_TEST_SUITE_P(Paths, ImageNameFromPath,
                         testing::Values(NameCase{"data/Tower/img_01.jpg", "img_01"},
                                         NameCase{"/abs/Tower/a.b.c.png", "a.b.c"},
                                         NameCase{"Tower/README", "README"},
                                         NameCase{"Tower/.hidden", ".hidden"},
                                         NameCase{"Tower/.hidden.png", ".hidden"},
                                         NameCase{"my.photos/Tower/shot", "shot"},
                                         NameCase{"plain.jpg", "plain"},
                                         NameCase{"Tower/back\\slash.jpg", "back\\slash"},
                                         NameCase{"", ""}));

TEST(ImageFile, StartsUnloadedWithEverySlotEmpty) {
  const ImageFile imageFile;
  EXPECT_TRUE(imageFile.isUnloaded());
  EXPECT_TRUE(imageFile.image.empty());
  for (int index = 0; index < featureSystemCount; ++index) {
    EXPECT_TRUE(imageFile.keypoints[index].empty());
    EXPECT_TRUE(imageFile.descriptors[index].empty());
  }
}

TEST(ImageFile, SetNamesNamesTheRecordAndMarksItLoaded) {
  ImageFile imageFile;
  // The path need not exist, as only its text is used.
  imageFile.setNames("Tower", "data/Tower/img_01.jpg");
  EXPECT_FALSE(imageFile.isUnloaded());
  EXPECT_EQ(imageFile.landmark, "Tower");
  EXPECT_EQ(imageFile.name, "img_01");
  EXPECT_EQ(imageFile.getDisplayName(), "Tower[img_01]");
  EXPECT_TRUE(imageFile.image.empty());  // nothing read from disk
}

TEST(ImageFile, DisplayNameOfAFileNamedOnlyByItsExtensionKeepsTheWholeName) {
  ImageFile imageFile;
  imageFile.setNames("Tower", "data/Tower/.hidden");
  EXPECT_EQ(imageFile.getDisplayName(), "Tower[.hidden]");
}

TEST(LoadImageFile, ReadsAFileAsGreyAndNamesItAfterItsLandmarkAndFile) {
  const TempFolder folder;
  const std::string path = folder.file("img_01.png");
  // Three equal channels give the same grey under any weights that add up to one, so the pixel can
  // be compared with exactly 90.
  ASSERT_TRUE(cv::imwrite(path, cv::Mat(6, 8, CV_8UC3, cv::Scalar(90, 90, 90))));
  ImageFile record;
  EXPECT_EQ(loadImageFile(record, "Tower", path), "");
  EXPECT_FALSE(record.isUnloaded());
  EXPECT_EQ(record.getDisplayName(), "Tower[img_01]");
  ASSERT_EQ(record.image.type(), CV_8UC1);
  EXPECT_EQ(record.image.size(), cv::Size(8, 6));
  EXPECT_EQ(record.image.at<uchar>(0, 0), 90);
}

TEST(LoadImageFile, WarnsAboutAFileThatIsNoImageAndKeepsItsRecord) {
  const TempFolder folder;
  const std::string path = folder.file("notes.txt");
  std::ofstream(path) << "thumbnails and notes end up in photo folders\n";
  ImageFile record;
  // The warning comes back complete with its newline, ready to be printed as it is.
  EXPECT_EQ(loadImageFile(record, "Tower", path),
            "warning: not a readable image, judged without features: " + path + "\n");
  EXPECT_FALSE(record.isUnloaded());
  EXPECT_TRUE(record.image.empty());
  EXPECT_EQ(record.getDisplayName(), "Tower[notes]");
}

}  // namespace
