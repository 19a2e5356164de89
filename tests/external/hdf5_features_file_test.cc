// HDF5 features and matches files written with the HDF5 library as h5py
// lays them out, read back, and refused when they cannot be judged.

#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "external/external_features.h"
#include "external/feature_checks.h"
#include "external/hdf5_features_file.h"
#include "external/hdf5_matches_file.h"
#include "support/hdf5_fixture.h"
#include "support/temp_folder.h"

namespace {

// Writes small HDF5 files into a temporary folder and reads them back through openFeatureSource or
// MatchesFile. The writing stands in an inner block, so that the fixture or writer is gone before
// the file is opened for reading. Features go on to checkFeatureSource, which compares them with
// the image sizes given in bridge; matches go through pairMatches, which is told the keypoint
// counts. Files at fault must end in an ExternalInputError whose text names the path and the
// fault.
const DataSetImage bridgeA{"bridge/a.jpg", "bridge", "a", ""};
const DataSetImage bridgeB{"bridge/b.jpg", "bridge", "b", ""};
const float notANumber = std::numeric_limits<float>::quiet_NaN();

// Image a: 3 keypoints with 4-float descriptors; image b: 2. Both 40 x 30.
void writeGoodFile(Hdf5Fixture& file) {
  // Stored as doubles, though read into float points; the values are exact in both, so the tests
  // can compare with ==. Keypoint 1 at (39.5, 29.5) is the far corner still accepted in a 40 x 30
  // image, half a pixel past the last pixel's centre at (39, 29).
  file.write<double>("bridge/a.jpg/keypoints", {3, 2}, {0, 0, 39.5, 29.5, 10.25, 7}, H5::PredType::IEEE_F64LE);
  // D x N: column k is keypoint k's descriptor.
  file.write<float>("bridge/a.jpg/descriptors", {4, 3}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12},
                    H5::PredType::IEEE_F32LE);
  file.write<float>("bridge/a.jpg/scores", {3}, {0.5f, 0.25f, 1}, H5::PredType::IEEE_F32LE);
  // Width before height, as in cv::Size.
  file.write<int>("bridge/a.jpg/image_size", {2}, {40, 30}, H5::PredType::STD_I64LE);
  // Image b has neither scores nor image_size, which shows that a file may leave them out.
  file.write<float>("bridge/b.jpg/keypoints", {2, 2}, {1, 1, 2, 2}, H5::PredType::IEEE_F32LE);
  file.write<float>("bridge/b.jpg/descriptors", {4, 2}, {1, 1, 1, 1, 1, 1, 1, 1}, H5::PredType::IEEE_F32LE);
}

const std::vector<SizedImage> bridge = {{bridgeA, cv::Size(40, 30)}, {bridgeB, cv::Size(40, 30)}};

TEST(Hdf5FeaturesFile, ReadsTheToolboxLayout) {
  TempFolder temp;
  const std::string path = temp.file("features.h5");
  {
    Hdf5Fixture file(path);
    writeGoodFile(file);
  }
  const std::unique_ptr<FeatureSource> source = openFeatureSource(path);
  EXPECT_TRUE(source->holds(bridgeA));
  EXPECT_FALSE(source->holds({"bridge/c.jpg", "bridge", "c", ""}));
  const ImageFeatures a = source->read(bridgeA);
  ASSERT_EQ(a.keypoints.size(), 3u);
  EXPECT_EQ(a.keypoints[1].pt, cv::Point2f(39.5f, 29.5f));
  EXPECT_EQ(a.keypoints[2].pt, cv::Point2f(10.25f, 7));
  EXPECT_EQ(a.keypoints[1].response, 0.25f);
  ASSERT_EQ(a.descriptors.type(), CV_32F);
  // cv::Size is columns by rows: 4 values across, 3 keypoints down, the transpose of the 4 x 3
  // dataset.
  ASSERT_EQ(a.descriptors.size(), cv::Size(4, 3));
  EXPECT_EQ(a.descriptors.at<float>(0, 1), 4);  // keypoint 0, value 1: row 1, column 0 of the file
  // Keypoint 2, value 3 is row 3, column 2 of the file: element 3 * 3 + 2 = 11 counted from 0,
  // which holds 12.
  EXPECT_EQ(a.descriptors.at<float>(2, 3), 12);
  EXPECT_EQ(a.imageSize, cv::Size(40, 30));

  const FeatureSummary summary = checkFeatureSource(*source, bridge, true);
  EXPECT_EQ(summary.images, 2u);
  EXPECT_EQ(summary.keypoints, 5u);
  EXPECT_EQ(summary.descriptorLength, 4);
  EXPECT_EQ(summary.descriptorType, CV_32F);
}

TEST(Hdf5FeaturesFile, Uint8DescriptorsStayBytes) {
  TempFolder temp;
  const std::string path = temp.file("features.h5");
  {
    Hdf5Fixture file(path);
    file.write<float>("bridge/a.jpg/keypoints", {2, 2}, {1, 1, 2, 2}, H5::PredType::IEEE_F32LE);
    // The file's rows are (0, 255) and (17, 3), so keypoint 1 owns column 1: 255 and 3. Read
    // without transposing, its first value would be 17.
    file.write<unsigned char>("bridge/a.jpg/descriptors", {2, 2}, {0, 255, 17, 3}, H5::PredType::STD_U8LE);
  }
  // The source is a temporary that ends with this statement, so the features read must not depend
  // on it.
  const ImageFeatures a = openFeatureSource(path)->read(bridgeA);
  ASSERT_EQ(a.descriptors.type(), CV_8U);
  EXPECT_EQ(a.descriptors.at<unsigned char>(1, 0), 255);
  EXPECT_EQ(a.descriptors.at<unsigned char>(1, 1), 3);
}

TEST(Hdf5FeaturesFile, WriterRoundTripsBitForBitAndCommitsWhole) {
  TempFolder temp;
  const std::string path = temp.file("out.h5");
  ImageFeatures written;
  // A fixed seed gives the same keypoints and descriptors on each run.
  cv::RNG random(3);
  for (int i = 0; i < 50; ++i) {
    written.keypoints.emplace_back(random.uniform(0.f, 39.f), random.uniform(0.f, 29.f), 2.f, -1.f,
                                   random.uniform(0.f, 1.f));
  }
  written.descriptors.create(50, 128, CV_32F);
  random.fill(written.descriptors, cv::RNG::NORMAL, 0, 1);
  written.imageSize = cv::Size(40, 30);
  {
    Hdf5FeaturesWriter writer(path);
    writer.add(bridgeA.relativePath, written);
    // An image without keypoints is added too: it must come back as present and empty, not as
    // missing.
    writer.add(bridgeB.relativePath, ImageFeatures{});
    // Looked at while the writer is still alive: the final name must not appear before commit.
    EXPECT_FALSE(std::filesystem::exists(path));
  }
  EXPECT_FALSE(std::filesystem::exists(path)) << "no commit, no file";
  {
    Hdf5FeaturesWriter writer(path);
    writer.add(bridgeA.relativePath, written);
    writer.add(bridgeB.relativePath, ImageFeatures{});
    writer.commit();
  }
  const std::unique_ptr<FeatureSource> source = openFeatureSource(path);
  const ImageFeatures read = source->read(bridgeA);
  ASSERT_EQ(read.keypoints.size(), written.keypoints.size());
  // Compared without a tolerance, since the floats must survive the file unrounded.
  for (std::size_t i = 0; i < read.keypoints.size(); ++i) {
    EXPECT_EQ(read.keypoints[i].pt, written.keypoints[i].pt);
    EXPECT_EQ(read.keypoints[i].response, written.keypoints[i].response);
  }
  EXPECT_EQ(cv::norm(read.descriptors, written.descriptors, cv::NORM_INF), 0);
  EXPECT_EQ(read.imageSize, written.imageSize);
  EXPECT_TRUE(source->read(bridgeB).keypoints.empty());
  // Counts the folder's entries. The abandoned writer above used the same folder, so anything it
  // left behind would be counted as well.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(temp.path()), std::filesystem::directory_iterator()), 1)
      << "the file alone, no copy beside it";
}

TEST(Hdf5FeaturesFile, ANewFileCannotBeWrittenIntoAMissingFolder) {
  TempFolder temp;
  // The constructor itself must throw, before any features are added.
  EXPECT_THROW(Hdf5FeaturesWriter(temp.file("no/such/out.h5")), ExternalInputError);
}

// Each case writes a features file (into the fixture) that is wrong in one
// way; the file is refused with a message holding `says`.
struct RefusedFeatures {
  // Also becomes the test's name, so two cases must still differ once their punctuation and spaces
  // are underscores.
  const char* name;
  std::function<void(Hdf5Fixture&)> write;
  std::string says;
};

// Empty, as it serves just to give GetParam its type.
class RefusedFeaturesFile : public testing::TestWithParam<RefusedFeatures> {};

TEST_P(RefusedFeaturesFile, NamesTheFileAndTheFault) {
  TempFolder temp;
  const std::string path = temp.file("features.h5");
  {
    Hdf5Fixture file(path);
    GetParam().write(file);
  }
  try {
    // Opening and checking share the try block, so a fault may be reported by either step.
    checkFeatureSource(*openFeatureSource(path), bridge, true);
    ADD_FAILURE() << "accepted";
  } catch (const ExternalInputError& error) {
    const std::string message = error.what();
    EXPECT_NE(message.find(path), std::string::npos) << message;
    EXPECT_NE(message.find(GetParam().says), std::string::npos) << message;
  }
}

// A faultless image b, so that a case can spoil image a alone. Its descriptor has 4 values, the
// length that fourValues gives image a.
void writeB(Hdf5Fixture& file) {
  file.write<float>("bridge/b.jpg/keypoints", {1, 2}, {1, 1}, H5::PredType::IEEE_F32LE);
  file.write<float>("bridge/b.jpg/descriptors", {4, 1}, {1, 1, 1, 1}, H5::PredType::IEEE_F32LE);
}

// Shapes are passed apart from the values so that a case can give a wrong one; the product of a
// shape must still equal the number of its values.
void writeA(Hdf5Fixture& file, std::vector<float> keypoints, std::vector<hsize_t> keypointShape,
            std::vector<float> descriptors, std::vector<hsize_t> descriptorShape) {
  file.write<float>("bridge/a.jpg/keypoints", keypointShape, keypoints, H5::PredType::IEEE_F32LE);
  file.write<float>("bridge/a.jpg/descriptors", descriptorShape, descriptors, H5::PredType::IEEE_F32LE);
}

// One descriptor of length 4 in shape (4, 1). In shape (2, 2) the same values are two descriptors
// of length 2, which is wrong for a single keypoint.
const std::vector<float> fourValues = {1, 2, 3, 4};

// The keypoint at x = 39.6 is just past the limit of 39.5 that the good file reaches. In the case
// of differing lengths image a is sound by itself with 2 values; it comes first in bridge and sets
// the length, so the message is about image b's 4.
INSTANTIATE_TEST_SUITE_P(
    EveryFault, RefusedFeaturesFile,
    testing::Values(
        RefusedFeatures{"image missing", writeB, ":/bridge/a.jpg: missing"},
        RefusedFeatures{"keypoint right of the image",
                        [](Hdf5Fixture& f) { writeB(f), writeA(f, {39.6f, 3}, {1, 2}, fourValues, {4, 1}); },
                        "keypoint 0 at (39.6"},
        RefusedFeatures{"keypoint above the image",
                        [](Hdf5Fixture& f) { writeB(f), writeA(f, {3, -0.75f}, {1, 2}, fourValues, {4, 1}); },
                        "lies outside the image of 40 x 30"},
        RefusedFeatures{"NaN keypoint",
                        [](Hdf5Fixture& f) { writeB(f), writeA(f, {notANumber, 3}, {1, 2}, fourValues, {4, 1}); },
                        "keypoint 0 is not a finite number"},
        RefusedFeatures{"NaN descriptor",
                        [](Hdf5Fixture& f) { writeB(f), writeA(f, {3, 3}, {1, 2}, {1, notANumber, 3, 4}, {4, 1}); },
                        "the descriptor of keypoint 0 is not finite"},
        RefusedFeatures{"keypoints of three columns",
                        [](Hdf5Fixture& f) { writeB(f), writeA(f, {3, 3, 3}, {1, 3}, fourValues, {4, 1}); },
                        "keypoints: of shape (1, 3) where N x 2"},
        RefusedFeatures{"descriptors for another count",
                        [](Hdf5Fixture& f) { writeB(f), writeA(f, {3, 3}, {1, 2}, fourValues, {2, 2}); },
                        "descriptors: of shape (2, 2) where D x 1"},
        RefusedFeatures{"descriptors of another length than another image's",
                        [](Hdf5Fixture& f) { writeA(f, {3, 3}, {1, 2}, {1, 2}, {2, 1}), writeB(f); },
                        "descriptors of 4 float values, but those of "},
        RefusedFeatures{"no descriptors to match",
                        [](Hdf5Fixture& f) {
                          writeB(f);
                          f.write<float>("bridge/a.jpg/keypoints", {1, 2}, {3, 3}, H5::PredType::IEEE_F32LE);
                        },
                        "keypoints without descriptors"},
        RefusedFeatures{"scores for another count",
                        [](Hdf5Fixture& f) {
                          writeB(f), writeA(f, {3, 3}, {1, 2}, fourValues, {4, 1});
                          f.write<float>("bridge/a.jpg/scores", {2}, {1, 1}, H5::PredType::IEEE_F32LE);
                        },
                        "scores: of shape (2,) where 1 numbers"},
        RefusedFeatures{"image_size of another image",
                        [](Hdf5Fixture& f) {
                          writeB(f), writeA(f, {3, 3}, {1, 2}, fourValues, {4, 1});
                          // Width and height swapped: the number of pixels is the same, so the two
                          // sides must be compared one by one.
                          f.write<int>("bridge/a.jpg/image_size", {2}, {30, 40}, H5::PredType::STD_I64LE);
                        },
                        "image_size says 30 x 40, but bridge/a.jpg is 40 x 30"},
        RefusedFeatures{"descriptors of int32",
                        [](Hdf5Fixture& f) {
                          writeB(f);
                          f.write<float>("bridge/a.jpg/keypoints", {1, 2}, {3, 3}, H5::PredType::IEEE_F32LE);
                          // The values would fit a byte, but the stored type decides.
                          f.write<int>("bridge/a.jpg/descriptors", {4, 1}, {1, 2, 3, 4}, H5::PredType::STD_I32LE);
                        },
                        "descriptors: neither float nor uint8"},
        RefusedFeatures{"no keypoints in the group",
                        [](Hdf5Fixture& f) {
                          writeB(f);
                          // The scores create the image's group, so this is not the case of a
                          // missing image: the group is there without its keypoints.
                          f.write<float>("bridge/a.jpg/scores", {1}, {1}, H5::PredType::IEEE_F32LE);
                        },
                        "bridge/a.jpg: no keypoints"}),
    [](const testing::TestParamInfo<RefusedFeatures>& info) {
      std::string name = info.param.name;
      for (char& c : name) {
        // GoogleTest accepts only letters, digits and underscores here: "NaN keypoint" becomes
        // NaN_keypoint. The cast is needed because isalnum is undefined for negative char values.
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      }
      return name;
    });

TEST(Hdf5FeaturesFile, AnUnreadableImageNeedsNoFeatures) {
  TempFolder temp;
  const std::string path = temp.file("features.h5");
  {
    Hdf5Fixture file(path);
    writeB(file);
  }
  // The file lacks image a, which is refused as missing when its size is known. With nullopt for
  // the size it is passed over, and the count is 1, for image b.
  EXPECT_EQ(checkFeatureSource(*openFeatureSource(path), {{bridgeA, std::nullopt}, bridge[1]}, true).images, 1u);
}

TEST(Hdf5FeaturesFile, FilesThatAreNoHdf5AreRefusedByName) {
  TempFolder temp;
  const std::string text = temp.write("features.h5", "keypoints: [1, 2]\n").string();
  const std::string missing = temp.file("missing.h5");
  for (const auto& [path, says] : std::vector<std::pair<std::string, std::string>>{
           {text, ": not an HDF5 file"}, {missing, ": cannot be read"}}) {
    try {
      openFeatureSource(path);
      ADD_FAILURE() << path;
    } catch (const ExternalInputError& error) {
      EXPECT_EQ(std::string(error.what()), path + says);
    }
    // The matches reader must refuse both paths too, already on construction.
    EXPECT_THROW(MatchesFile matches(path), ExternalInputError);
  }
}

// Matches files: hloc stores matches0 as int16.

TEST(Hdf5MatchesFile, GivesThePairOrTheReversePairInverted) {
  TempFolder temp;
  const std::string path = temp.file("matches.h5");
  {
    Hdf5Fixture file(path);
    // Entry i is the keypoint of b matched to keypoint i of a, and -1 means none. Keypoint 2 of b
    // is taken twice, by 0 and by 3.
    file.write<int>("bridge-a.jpg/bridge-b.jpg/matches0", {4}, {2, -1, 0, 2}, H5::PredType::STD_I16LE);
    file.write<float>("bridge-a.jpg/bridge-b.jpg/matching_scores0", {4}, {1, 0, 1, 1}, H5::PredType::IEEE_F32LE);
  }
  const MatchesFile matches(path);
  // Slashes inside an image's path become hyphens, which leaves one slash to separate the two
  // images.
  EXPECT_EQ(MatchesFile::pairName("x/bridge/a.jpg", "b.jpg"), "x-bridge-a.jpg/b.jpg");
  EXPECT_EQ(pairMatches(matches, bridgeA, 4, bridgeB, 3),
            (std::vector<KeypointMatch>{{0, 2}, {2, 0}, {3, 2}}));
  // The file has no group for b before a, so the stored pairs are turned round: (0, 2), (2, 0),
  // (3, 2) become (2, 0), (0, 2), (2, 3), then come sorted by b's keypoint. Both matches of
  // keypoint 2 are kept.
  EXPECT_EQ(pairMatches(matches, bridgeB, 3, bridgeA, 4),
            (std::vector<KeypointMatch>{{0, 2}, {2, 0}, {2, 3}}));
}

TEST(Hdf5MatchesFile, RefusesMissingPairsAndBadIndices) {
  TempFolder temp;
  const std::string path = temp.file("matches.h5");
  {
    Hdf5Fixture file(path);
    file.write<int>("bridge-a.jpg/bridge-b.jpg/matches0", {3}, {2, -1, 0}, H5::PredType::STD_I32LE);
    file.write<int>("bridge-b.jpg/bridge-b.jpg/matches0", {2, 1}, {0, 1}, H5::PredType::STD_I32LE);
    file.write<int>("bridge-b.jpg/bridge-a.jpg/matches0", {2}, {0, 1}, H5::PredType::STD_I32LE);
    file.write<int>("bridge-a.jpg/bridge-a.jpg/matches0", {3}, {0, 1, 2}, H5::PredType::STD_I32LE);
    file.write<float>("bridge-a.jpg/bridge-a.jpg/matching_scores0", {2}, {1, 1}, H5::PredType::IEEE_F32LE);
  }
  // Opening succeeds despite the faulty pairs inside; each fault comes to light when its pair is
  // asked for.
  const MatchesFile matches(path);
  const DataSetImage bridgeC{"bridge/c.jpg", "bridge", "c", ""};
  struct Case {
    const char* name;
    std::function<void()> read;
    std::string says;
  };
  // The counts passed in make some of the faults. Pair a, b has 3 entries, the first being 2: with
  // 2 keypoints in b the valid indices end at 1, and with 4 keypoints in a one entry is lacking.
  // The file also holds b before a, yet the messages must name the group in the order asked for.
  const Case cases[] = {
      {"in neither order", [&] { pairMatches(matches, bridgeA, 3, bridgeC, 3); },
       ": no matches of the pair bridge/a.jpg and bridge/c.jpg"},
      {"index past the keypoints", [&] { pairMatches(matches, bridgeA, 3, bridgeB, 2); },
       "bridge-a.jpg/bridge-b.jpg/matches0: entry 0 is 2, but image 1 has 2 keypoints"},
      {"another length", [&] { pairMatches(matches, bridgeA, 4, bridgeB, 3); },
       "bridge-a.jpg/bridge-b.jpg/matches0: 3 entries for 4 keypoints of image 0"},
      {"two dimensions", [&] { pairMatches(matches, bridgeB, 2, bridgeB, 2); },
       "bridge-b.jpg/bridge-b.jpg/matches0: of shape (2, 1)"},
      {"scores of another length", [&] { pairMatches(matches, bridgeA, 3, bridgeA, 3); },
       "bridge-a.jpg/bridge-a.jpg/matching_scores0: of shape (2,) where matches0 is (3,)"},
  };
  for (const Case& c : cases) {
    try {
      c.read();
      ADD_FAILURE() << c.name;
    } catch (const ExternalInputError& error) {
      const std::string message = error.what();
      EXPECT_EQ(message.rfind(path, 0), 0u) << c.name << ": " << message;
      EXPECT_NE(message.find(c.says), std::string::npos) << c.name << ": " << message;
    }
  }
}

}  // namespace
