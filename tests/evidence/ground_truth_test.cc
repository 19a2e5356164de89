/*
 * Checks how homographies known for some image pairs become truth for others. pairOfHomographyFile
 * reads the two images out of a file's name, LandmarkGroundTruth chains and inverts the
 * homographies it was given, and readGroundTruth brings the two together for a folder with one
 * subfolder per landmark. The results are compared with products worked out from h12, h13 and h34.
 */
#include "evidence/ground_truth.h"

#include <gtest/gtest.h>

#include "evidence/homography_file.h"
#include "support/temp_folder.h"

namespace {

using Pair = std::pair<std::string, std::string>;

const cv::Matx33d h12(1.1, 0.05, 12, -0.03, 0.95, 4, 1e-4, -2e-4, 1);
const cv::Matx33d h13(0.8, -0.2, 40, 0.25, 1.05, -30, 3e-4, 1e-5, 1);
const cv::Matx33d h34(1.2, 0.0, -15, 0.1, 1.2, 8, 0, 2e-4, 1);

double difference(const cv::Matx33d& a, const cv::Matx33d& b) {
  // Homographies are equal up to scale: compare them with h33 = 1.
  return cv::norm(a * (1 / a(2, 2)), b * (1 / b(2, 2)), cv::NORM_INF);
}

// 17 significant digits bring a double back unchanged, so the numbers in the file stand for
// exactly the matrix written.
std::string plainText(const cv::Matx33d& h) {
  std::ostringstream text;
  text.precision(17);
  for (int r = 0; r < 3; ++r) text << h(r, 0) << " " << h(r, 1) << " " << h(r, 2) << "\n";
  return text.str();
}

TEST(GroundTruth, HomographyFileNamesStandForTheirPair) {
  // Some names hold underscores, so a file name may split in more than one place: H_a_b_1 could be
  // a and b_1 or a_b and 1, and this list decides.
  const std::vector<std::string> images = {"a", "b_1", "b", "1_c", "x_y", "x", "y_z", "z"};
  struct Case {
    const char* stem;
    std::optional<Pair> pair;
  };
  // A result of nullopt means the name is not taken as a homography file at all, which is how
  // images and notes are passed over.
  const Case cases[] = {
      {"H1to3p", Pair{"img1", "img3"}},
      {"H12to105p", Pair{"img12", "img105"}},
      {"H_graf1_graf3", Pair{"graf1", "graf3"}},
      {"H_a_b_1", Pair{"a", "b_1"}},      // a_b is no image
      {"H_x_y_1_c", Pair{"x_y", "1_c"}},  // only this split names two images
      {"H_a_x_y", Pair{"a", "x_y"}},
      {"H_p_q", Pair{"p", "q"}},          // one underscore: images outside the data set may chain
      {"img1", std::nullopt},
      {"README", std::nullopt},
      {"H1top", std::nullopt},
      {"Hatobp", std::nullopt},
      {"H1to3", std::nullopt},
      {"h_a_b", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(pairOfHomographyFile(c.stem, images), c.pair) << c.stem;

  // A name starting with H_ is taken as a homography file, so failing to find one pair in it is an
  // error, not nullopt: H_ab has no second part, H__a an empty one.
  for (const char* ambiguous : {"H_x_y_z" /* x, y_z or x_y, z */, "H_ab", "H__a", "H_a_", "H_p_q_r"}) {
    EXPECT_THROW(pairOfHomographyFile(ambiguous, images), GroundTruthError) << ambiguous;
  }
}

TEST(GroundTruth, OtherPairsFollowByInversionAndComposition) {
  LandmarkGroundTruth truth;
  truth.add("img1", "img2", h12);
  truth.add("img1", "img3", h13);
  truth.add("img3", "img4", h34);
  struct Case {
    const char* from;
    const char* to;
    cv::Matx33d expected;
  };
  // Matrices apply from right to left: img2 to img3 goes back to img1 by h12.inv() and then
  // forward by h13. An image maps to itself by the identity even if no homography names it.
  const Case cases[] = {
      {"img1", "img2", h12},
      {"img2", "img1", h12.inv()},
      {"img2", "img3", h13 * h12.inv()},  // through the reference image
      {"img3", "img2", h12 * h13.inv()},
      {"img2", "img4", h34 * h13 * h12.inv()},
      {"img4", "img1", (h34 * h13).inv()},
      {"img3", "img3", cv::Matx33d::eye()},
      {"other", "other", cv::Matx33d::eye()},
  };
  for (const Case& c : cases) {
    const std::optional<cv::Matx33d> found = truth.homography(c.from, c.to);
    ASSERT_TRUE(found) << c.from << " to " << c.to;
    EXPECT_LT(difference(*found, c.expected), 1e-9) << c.from << " to " << c.to;
  }
  EXPECT_FALSE(truth.homography("img1", "other"));
  EXPECT_FALSE(truth.homography("other", "img2"));
}

TEST(GroundTruth, ReadsEveryConventionFromTheLandmarksSubfolder) {
  TempFolder temp;
  temp.write("truth/seq/H1to2p", plainText(h12));
  temp.write("truth/seq/H_img1_img3.txt", plainText(h13));
  cv::FileStorage storage(temp.file("truth/seq/H_img3_img4.yml"), cv::FileStorage::WRITE);
  storage << "H34" << cv::Mat(h34);
  storage.release();
  // Not homography files: the sequence's images, notes.
  temp.write("truth/seq/img1.ppm", "P5 ...");
  temp.write("truth/seq/README", "Oxford sequence");
  // A subfolder for no known landmark is passed over: reading this text as a homography would
  // fail.
  temp.write("truth/no_such_landmark/H1to2p", "not read");
  temp.write("truth/plain/H_a_b", plainText(h12));

  const LandmarkMap imageFiles = {
      {"seq", {"/d/seq/img1.ppm", "/d/seq/img2.ppm", "/d/seq/img3.ppm", "/d/seq/img4.ppm"}},
      {"plain", {"/d/plain/a.png", "/d/plain/b.png"}},
      {"without", {"/d/without/a.png"}},
  };
  const GroundTruth truth = readGroundTruth(temp.file("truth"), imageFiles);
  ASSERT_EQ(truth.size(), 2u);
  ASSERT_TRUE(truth.count("seq"));
  EXPECT_FALSE(truth.count("without"));
  // Needs all three files of seq: H1to2p backwards, then the .txt and the .yml.
  const std::optional<cv::Matx33d> h24 = truth.at("seq").homography("img2", "img4");
  ASSERT_TRUE(h24);
  EXPECT_LT(difference(*h24, h34 * h13 * h12.inv()), 1e-9);
  EXPECT_LT(difference(*truth.at("plain").homography("b", "a"), h12.inv()), 1e-9);
}

TEST(GroundTruth, RefusesAFolderWithAFileItCannotUse) {
  const LandmarkMap imageFiles = {{"seq", {"/d/seq/img1.ppm", "/d/seq/img2.ppm"}}};
  struct Case {
    std::map<std::string, std::string> files;
    const char* blamed;  // the file the message must name
    const char* reason;
  };
  // In the third case the .xml is refused for repeating the pair; its contents, no valid storage,
  // are not what the message reports.
  const Case cases[] = {
      {{{"H1to2p", "1 0 0 0 1 0 0 0"}}, "H1to2p", "needs 9 numbers"},
      {{{"H1to2p", plainText(h12)}, {"H_img1_img2", plainText(h12)}}, "H_img1_img2", "a second homography"},
      {{{"H_img1_img2", plainText(h12)}, {"H_img1_img2.xml", "..."}}, "H_img1_img2.xml", "a second homography"},
      {{{"H_img_1_2", plainText(h12)}}, "H_img_1_2", "holds no two image names"},
  };
  for (const Case& c : cases) {
    TempFolder temp;
    for (const auto& [name, text] : c.files) temp.write("truth/seq/" + name, text);
    try {
      readGroundTruth(temp.file("truth"), imageFiles);
      ADD_FAILURE() << c.blamed << " was accepted";
    } catch (const GroundTruthError& error) {
      const std::string message = error.what();
      // rfind from position 0 finds the text only at the start, so the message must open with the
      // file's path.
      EXPECT_EQ(message.rfind(temp.file("truth/seq/") + c.blamed + ": ", 0), 0u) << message;
      EXPECT_NE(message.find(c.reason), std::string::npos) << message;
    }
  }
  TempFolder temp;
  EXPECT_THROW(readGroundTruth(temp.file("absent"), imageFiles), GroundTruthError);
}

}  // namespace
