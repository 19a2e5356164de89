#include "dataset/image_file.h"

#include <gtest/gtest.h>

namespace {

struct NameCase {
  const char* path;
  const char* name;
};

class ImageNameFromPath : public testing::TestWithParam<NameCase> {};

TEST_P(ImageNameFromPath, DropsFolderThenLastExtension) {
  EXPECT_EQ(imageNameFromPath(GetParam().path), GetParam().name);
}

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

}  // namespace
