/*
 * Checks the reading of a single homography, either nine numbers in plain text or the first matrix
 * of an OpenCV FileStorage file. Good inputs are compared with one known matrix written in several
 * layouts. Bad ones must throw a GroundTruthError whose message opens with the path and says what
 * is wrong.
 */
#include "evidence/homography_file.h"

#include <gtest/gtest.h>

#include "support/temp_folder.h"

namespace {

// The homography from graf1 to graf3 of the graffiti sequence.
const cv::Matx33d graffiti(7.6285898e-01, -2.9922929e-01, 2.2567123e+02, 3.3443473e-01, 1.0143901e+00,
                           -7.6999973e+01, 3.4663091e-04, -1.4364524e-05, 1.0000000e+00);

const char* const graffitiText =
    "   7.6285898e-01  -2.9922929e-01   2.2567123e+02\n"
    "   3.3443473e-01   1.0143901e+00  -7.6999973e+01\n"
    "   3.4663091e-04  -1.4364524e-05   1.0000000e+00\n";

// An empty result means the file was read without an error, which the tests below then report as a
// failure.
std::string errorOf(const std::string& path) {
  try {
    readHomographyFile(path);
  } catch (const GroundTruthError& error) {
    return error.what();
  }
  return "";
}

TEST(HomographyFile, ReadsThePlainTextOfTheHomographySequences) {
  TempFolder temp;
  struct Case {
    const char* name;
    std::string text;
  };
  // Line breaks carry no meaning, only the nine numbers in order. Tabs, CRLF, a UTF-8 byte order
  // mark and a leading plus sign are accepted too.
  const Case cases[] = {
      {"H1to3p", graffitiText},
      {"H_graf1_graf3.txt", graffitiText},
      {"one_line", "7.6285898e-01 -2.9922929e-01 2.2567123e+02 3.3443473e-01 1.0143901e+00 -7.6999973e+01 "
                   "3.4663091e-04 -1.4364524e-05 +1.0000000e+00"},
      {"windows_lines", "\xEF\xBB\xBF 7.6285898e-01\t-2.9922929e-01 2.2567123e+02\r\n3.3443473e-01 1.0143901e+00 "
                        "-7.6999973e+01\r\n3.4663091e-04 -1.4364524e-05 1\r\n"},
  };
  for (const Case& c : cases) {
    const cv::Matx33d read = readHomographyFile(temp.write(c.name, c.text).string());
    // Exact equality holds because the same decimal digits give the same double.
    EXPECT_EQ(cv::norm(read, graffiti, cv::NORM_INF), 0) << c.name;
  }
}

TEST(HomographyFile, ReadsTheFirstMatrixOfAnOpenCvFileStorage) {
  // The graffiti file as the public data set gives it, in XML.
  const cv::Matx33d xml = readHomographyFile(MATCHJUDGE_FIXTURES "/ground-truth/H_graf1_graf3.xml");
  EXPECT_EQ(cv::norm(xml, graffiti, cv::NORM_INF), 0);

  TempFolder temp;
  for (const char* name : {"H_a_b.yml", "H_a_b.yaml", "H_a_b.json", "H_a_b.xml"}) {
    const std::string path = temp.file(name);
    cv::FileStorage storage(path, cv::FileStorage::WRITE);
    // Written as float under an arbitrary name, so neither the element type nor the name may
    // matter. Reading the identity stored second would miss by more than 200 in the top right
    // element.
    storage << "anyName" << cv::Mat(cv::Matx33f(graffiti));
    storage << "second" << cv::Mat(cv::Matx33d::eye());
    storage.release();
    const cv::Matx33d read = readHomographyFile(path);
    // Near 225.67 a float is off by less than 1e-5, well within the limit.
    EXPECT_LT(cv::norm(read, graffiti, cv::NORM_INF), 1e-4) << name;  // stored as float
  }
}

TEST(HomographyFile, RefusesWhatIsNoUsableHomographyNamingTheFile) {
  TempFolder temp;
  struct Case {
    const char* name;
    std::string text;
    const char* reason;
  };
  // 1e999 is beyond the range of double and is refused as no number, while nan is read and then
  // refused as not finite. In "singular" the second row is twice the first, so the matrix has no
  // inverse. Unprintable bytes must appear escaped in the message.
  const Case cases[] = {
      {"eight", "1 0 0 0 1 0 0 0", "needs 9 numbers, the file holds 8"},
      {"ten", "1 0 0 0 1 0 0 0 1 5", "needs 9 numbers, the file holds 10"},
      {"empty", "", "needs 9 numbers, the file holds 0"},
      {"word", "1 0 0 0 1 0 0 0 one", "\"one\" is not a number"},
      {"comma", "1,0 0 0 1 0 0 0 1", "\"1,0\" is not a number"},
      {"not_finite", "1 0 0 0 1 0 0 0 nan", "not finite"},
      {"huge", "1 0 0 0 1 0 0 0 1e999", "\"1e999\" is not a number"},
      {"singular", "1 2 3 2 4 6 0 0 1", "singular"},
      {"zero", "0 0 0 0 0 0 0 0 0", "singular"},
      {"binary.txt", std::string("\x01\x02\xff", 3), "\"\\x01\\x02\\xff\" is not a number"},
      {"H_a_b.xml", "<?xml version=\"1.0\"?>\n<opencv_storage>\n<H type_id=\"opencv-matrix\"><rows>2</rows>"
                    "<cols>3</cols><dt>d</dt><data>1 0 0 0 1 0</data></H>\n</opencv_storage>\n",
       "holds a 2x3 matrix"},
      {"H_a_c.xml", "<?xml version=\"1.0\"?>\n<opencv_storage>\n<n>3</n>\n</opencv_storage>\n", "not a matrix"},
      {"H_a_d.yml", "this is not yaml: [", "OpenCV FileStorage"},
      {"H_a_e.xml", "<?xml version=\"1.0\"?>\n<opencv_storage>\n</opencv_storage>\n", "holds no matrix"},
  };
  for (const Case& c : cases) {
    const std::string path = temp.write(c.name, c.text).string();
    const std::string error = errorOf(path);
    EXPECT_EQ(error.rfind(path + ": ", 0), 0u) << c.name << ": " << error;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
  }
  EXPECT_NE(errorOf(temp.file("absent")).find("cannot be read"), std::string::npos);
}

TEST(HomographyFile, OnlyKnownExtensionsAreTakenOffTheName) {
  EXPECT_EQ(homographyFileStem("H1to3p"), "H1to3p");
  EXPECT_EQ(homographyFileStem("H_a_b.txt"), "H_a_b");
  EXPECT_EQ(homographyFileStem("H_a_b.xml"), "H_a_b");
  EXPECT_EQ(homographyFileStem("H_a_b.yaml"), "H_a_b");
  // The dot alone does not make an extension: .3 belongs to the image name v1.3.
  EXPECT_EQ(homographyFileStem("H_v1.2_v1.3"), "H_v1.2_v1.3");
}

}  // namespace
