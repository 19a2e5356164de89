// Features folders of FileStorage files, as matchjudge-features writes them.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "external/external_features.h"
#include "external/feature_checks.h"
#include "support/temp_folder.h"

namespace {

// Writes keypoints and descriptors into a temporary folder with OpenCV, opens that folder as a
// FeatureSource and looks at what comes back. One test compares the values read with those
// written; the other puts one faulty file after another in the same place and compares how the
// error's message starts. Both ask for the same image, whose landmark and name lead to
// tower/a.yml.gz.
const DataSetImage towerA{"city/tower/a.png", "tower", "a", ""};

// The storage is closed by its destructor, so the file is complete once this returns. The ending
// .gz in path makes OpenCV compress it.
void writeFeatures(const std::string& path, const std::vector<cv::KeyPoint>& keypoints, const cv::Mat& descriptors) {
  cv::FileStorage storage(path, cv::FileStorage::WRITE);
  cv::write(storage, "keypoints", keypoints);
  cv::write(storage, "descriptors", descriptors);
}

TEST(FeatureFolder, ReadsLandmarkAndImageNamedFiles) {
  TempFolder temp;
  std::filesystem::create_directories(temp.path() / "tower");
  const std::vector<cv::KeyPoint> keypoints = {{1.125f, 2.5f, 3.f, 10.f, 0.75f}, {5.f, 6.f, 2.f}};
  cv::Mat descriptors(2, 32, CV_8U);
  // The upper bound is exclusive, so 256 lets every byte value occur.
  cv::randu(descriptors, 0, 256);
  writeFeatures(temp.file("tower/a.yml.gz"), keypoints, descriptors);

  const std::unique_ptr<FeatureSource> source = openFeatureSource(temp.string());
  EXPECT_EQ(source->placeOf(towerA), temp.file("tower/a.yml.gz"));
  ASSERT_TRUE(source->holds(towerA));
  const ImageFeatures read = source->read(towerA);
  ASSERT_EQ(read.keypoints.size(), 2u);
  EXPECT_EQ(read.keypoints[0].pt, keypoints[0].pt);
  EXPECT_EQ(read.keypoints[0].response, 0.75f);
  EXPECT_EQ(cv::norm(read.descriptors, descriptors, cv::NORM_INF), 0);
  EXPECT_EQ(checkFeatureSource(*source, {{towerA, cv::Size(8, 8)}}, true).descriptorType, CV_8U);
}

TEST(FeatureFolder, RefusesWhatCannotBeJudged) {
  TempFolder temp;
  std::filesystem::create_directories(temp.path() / "tower");
  const std::string file = temp.file("tower/a.yml.gz");
  struct Case {
    const char* name;
    std::function<void()> write;
    std::string says;
  };
  const Case cases[] = {
      {"missing", [&] {}, file + ": missing"},
      {"not FileStorage", [&] { temp.write("tower/a.yml.gz", "\x1f\x8b garbage"); }, file + ": not a readable"},
      {"rows for another count",
       [&] { writeFeatures(file, {{1, 1, 1}}, cv::Mat::zeros(2, 4, CV_32F)); }, file + ": 2 descriptors for 1 keypoints"},
      {"keypoint outside", [&] { writeFeatures(file, {{9, 1, 1}}, cv::Mat::zeros(1, 4, CV_32F)); },
       file + ": keypoint 0 at (9, 1) lies outside the image of 8 x 8 pixels"},
  };
  for (const Case& c : cases) {
    // Does nothing when no file is there, as in the first case, whose write leaves the place
    // empty.
    std::filesystem::remove(file);
    c.write();
    try {
      checkFeatureSource(*openFeatureSource(temp.string()), {{towerA, cv::Size(8, 8)}}, true);
      ADD_FAILURE() << c.name;
    } catch (const ExternalInputError& error) {
      // rfind from position 0 can match at the start alone, so the message must begin with the
      // path.
      EXPECT_EQ(std::string(error.what()).rfind(c.says, 0), 0u) << c.name << ": " << error.what();
    }
  }
}

}  // namespace
