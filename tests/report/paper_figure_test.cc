#include "report/paper_figure.h"

#include <gtest/gtest.h>

#include <opencv2/imgcodecs.hpp>

#include "report/judgement_summary.h"
#include "report/pdf_words.h"
#include "report/report_test_folder.h"

namespace {

// landmarkCount landmarks of 4 images, their shares spread from 0 to 1.
std::vector<LandmarkJudgements> spreadLandmarks(size_t landmarkCount) {
  std::vector<LandmarkJudgements> landmarks;
  for (size_t l = 0; l < landmarkCount; ++l) {
    LandmarkJudgements landmark;
    landmark.name = "Landmark " + std::to_string(l);
    landmark.imageNames = {"a", "b", "c", "d"};
    for (auto& answers : landmark.answers) {
      answers = AnswerMatrix(4, std::vector<Answer>(4, Answer::mismatch));
      for (size_t cell = 0; cell < 16 * l / std::max<size_t>(landmarkCount - 1, 1); ++cell)
        (*answers)[cell / 4][cell % 4] = Answer::match;
    }
    landmarks.push_back(landmark);
  }
  return landmarks;
}

}  // namespace

// One column of a paper (8.5 cm), one page, every text at 7 pt or more and
// apart from the others, for one to nine raters and for 50 landmarks. Where
// the rows of the heat map are too thin for a name each, every k-th landmark
// is named and the panel's title says so.
TEST(PaperFigure, FitsOneColumnWithLegibleLabelsApart) {
  struct Case {
    size_t raters, landmarks, namedEvery;
  };
  for (const Case& c :
       std::vector<Case>{{1, 3, 1}, {3, 20, 1}, {9, 5, 1}, {1, 50, 1}, {3, 50, 1}, {9, 50, 2}}) {
    const std::string what =
        std::to_string(c.raters) + " raters, " + std::to_string(c.landmarks) + " landmarks";
    std::vector<RaterSummary> summaries;
    for (size_t r = 0; r < c.raters; ++r) {
      std::vector<LandmarkJudgements> landmarks = spreadLandmarks(c.landmarks);
      if (r == 1) landmarks[0].answers[2].reset();
      summaries.push_back({"rater " + std::to_string(r + 1), summarizeJudgements(landmarks)});
    }
    const PaperFigure figure = drawPaperFigure(summaries);
    TempFolder folder;
    folder.write("figure.pdf", figure.pdf);
    const std::vector<PdfPage> pages = pdfWords(folder.file("figure.pdf"));
    ASSERT_EQ(pages.size(), 1u) << what;
    EXPECT_NEAR(pages[0].width, 8.5 / 2.54 * 72, 0.5) << what;
    // Taller than a journal's text block (about 24 cm) it would not fit a page.
    EXPECT_LE(pages[0].height, 24 / 2.54 * 72) << what;
    EXPECT_EQ(overlappingWords(pages[0]), "") << what;
    EXPECT_GE(nearestToEdge(pages[0]), 2) << what;
    std::string text;
    for (const PdfWord& word : pages[0].words) text += word.text + " ";
    // The sizes of type as drawn, which the SVG states for every text (the
    // PDF's word boxes follow its font's metrics, not the size).
    const std::regex size(R"re(font-size="([0-9.]+)")re");
    int sizes = 0;
    for (auto it = std::sregex_iterator(figure.svg.begin(), figure.svg.end(), size);
         it != std::sregex_iterator(); ++it, ++sizes)
      EXPECT_GE(std::stod((*it)[1]), 7) << what;
    EXPECT_GT(sizes, 1) << what;  // the root and the headings
    EXPECT_EQ(text.find("every") != std::string::npos, c.namedEvery > 1) << what;
    if (c.namedEvery == 2) {
      EXPECT_NE(text.find("every 2nd named"), std::string::npos) << what;
    }
    for (size_t l = 0; l < c.landmarks; ++l)
      EXPECT_EQ(text.find("Landmark " + std::to_string(l) + " ") != std::string::npos,
                l % c.namedEvery == 0)
          << what << ", " << l;
    for (const char* label : {"HARRIS", "SURF", "cluster", "no answers", "100%"})
      EXPECT_NE(text.find(label), std::string::npos) << what << ": " << label;
  }
}

TEST(PaperFigure, SvgKeepsItsTextAndPngKnowsItsResolution) {
  const std::vector<RaterSummary> summaries = {{"ann", summarizeJudgements(spreadLandmarks(50))}};
  const PaperFigure figure = drawPaperFigure(summaries);
  EXPECT_NE(figure.svg.find(">Landmark 49</text>"), std::string::npos);
  // Under the PDF, which holds the font besides.
  EXPECT_LT(figure.svg.size(), figure.pdf.size());
  TempFolder folder;
  folder.write("figure.png", figure.png);
  const cv::Mat png = cv::imread(folder.file("figure.png"));
  ASSERT_FALSE(png.empty());
  EXPECT_EQ(png.cols, static_cast<int>(std::ceil(figure.widthPt * 300 / 72)));
  // 300 dots per inch are 11811 per metre.
  const std::string pHYs =
      std::string("pHYs") + '\0' + '\0' + '\x2e' + '\x23' + '\0' + '\0' + '\x2e' + '\x23' + '\1';
  EXPECT_NE(figure.png.find(pHYs), std::string::npos);
  const std::string identify = commandOutput("identify -units PixelsPerInch -format '%x' '" +
                                             folder.file("figure.png") + "' 2>&1");
  EXPECT_NE(identify.find("300"), std::string::npos) << identify;
}
