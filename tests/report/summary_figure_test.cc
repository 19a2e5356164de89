/*
 * Draws the summary figure from made-up results and checks its PDF, SVG and PNG forms. FigureData
 * computes the summaries, agreement and evidence from the raters' results and points a
 * SummaryFigureInput at them. Then render draws that input, writes the files into a TempFolder and
 * reads the PDF back with pdfinfo and pdftotext, so poppler-utils must be installed. The layout
 * test also paints the same input onto a canvas that records label boxes. The last tests check how
 * single labels and numbers are written.
 */
#include "report/summary_figure.h"

#include <gtest/gtest.h>

#include <opencv2/imgcodecs.hpp>

#include "report/judgement_summary.h"
#include "report/figure_style.h"
#include "report/label_boxes.h"
#include "report/pdf_words.h"
#include "report/report_test_folder.h"

namespace {

// Error output is merged into the text, so a failure shows why pdfinfo gave no page count. The 0
// returned then lets the test go on to its own checks.
int pdfPageCount(const std::string& path) {
  const std::string info = commandOutput("pdfinfo '" + path + "' 2>&1");
  const size_t at = info.find("Pages:");
  if (at == std::string::npos) {
    ADD_FAILURE() << "pdfinfo (poppler-utils) cannot read " << path << ": " << info;
    return 0;
  }
  // The 6 is the length of "Pages:". std::stoi skips the blanks after it and stops at the first
  // character that is no digit.
  return std::stoi(info.substr(at + 6));
}

// Every landmark judged by all systems: matches on the diagonal and below.
LandmarkJudgements landmark(const std::string& name, size_t imageCount) {
  LandmarkJudgements judged;
  judged.name = name;
  // Names count up from IMG_1000, so the last of 60 images is IMG_1059.
  for (size_t i = 0; i < imageCount; ++i) judged.imageNames.push_back("IMG_" + std::to_string(1000 + i));
  // Starts from all mismatches and sets each cell whose column is not beyond its row. Three images
  // give the rows 100, 110 and 111, that is 6 matches and 3 mismatches.
  for (auto& answers : judged.answers) {
    answers = AnswerMatrix(imageCount, std::vector<Answer>(imageCount, Answer::mismatch));
    for (size_t row = 0; row < imageCount; ++row)
      for (size_t column = 0; column <= row; ++column) (*answers)[row][column] = Answer::match;
  }
  return judged;
}

// What the report draws from its raters' results.
struct FigureData {
  // The raters are moved into the member first, and everything else is computed from that member,
  // not from the emptied parameter.
  explicit FigureData(std::vector<RaterResults> of) : raters(std::move(of)) {
    for (const RaterResults& rater : raters) {
      summaries.push_back({rater.rater, summarizeJudgements(rater.landmarks)});
      // Raters without evidence are left out, so an index into evidence need not be the index of
      // the same rater in raters.
      if (rater.evidence)
        evidence.push_back({rater.rater, summarizeEvidence(*rater.evidence, VerificationRule())});
    }
    // With one rater there is nobody to compare with. The list stays empty, but the input still
    // gets a pointer to it.
    if (raters.size() > 1) agreement = compareRaters(raters);
    input.title = "Data set Oxford";
    input.sessions = "session 2026-12-22 09:00:00";
    input.raters = &raters;
    input.summaries = &summaries;
    input.agreement = &agreement;
    input.evidence = &evidence;
  }
  // The input points at this object's own members, so a copy would point into the object it was
  // made from. Declaring this constructor also keeps the compiler from adding a move constructor,
  // which would have the same problem.
  FigureData(const FigureData&) = delete;

  std::vector<RaterResults> raters;
  std::vector<RaterSummary> summaries;
  std::vector<AgreementRow> agreement;
  std::vector<RaterEvidence> evidence;
  SummaryFigureInput input;
};

struct Rendered {
  SummaryFigure figure;
  std::string text;  // of the PDF, by pdftotext
  // Counted by pdfinfo, independently of the figure's own pageCount, so that the two can be
  // compared.
  int pages = 0;
};

// Leaves <stem>.pdf, <stem>.svg and <stem>-1.png, <stem>-2.png and so on in the folder, for tests
// that open them again. The folder must outlive those reads.
Rendered render(const FigureData& data, const TempFolder& folder, const std::string& stem) {
  Rendered rendered;
  rendered.figure = drawSummaryFigure(data.input);
  folder.write(stem + ".pdf", rendered.figure.pdf);
  folder.write(stem + ".svg", rendered.figure.svg);
  for (size_t p = 0; p < rendered.figure.pagePngs.size(); ++p)
    folder.write(stem + "-" + std::to_string(p + 1) + ".png", rendered.figure.pagePngs[p]);
  rendered.pages = pdfPageCount(folder.file(stem + ".pdf"));
  // With -raw the text comes in the order in which it was drawn, and "-" sends it to standard
  // output.
  rendered.text = commandOutput("pdftotext -raw '" + folder.file(stem + ".pdf") + "' - 2>&1");
  return rendered;
}

// For tests that need nothing but the result: the data lives just for the duration of this call.
Rendered render(std::vector<RaterResults> raters, const TempFolder& folder, const std::string& stem) {
  const FigureData data(std::move(raters));
  return render(data, folder, stem);
}

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

}  // namespace

TEST(SummaryFigure, ThreeFormatsOfOneDesignWithTextForLabels) {
  TempFolder folder;
  RaterResults rater = raterOf("ann", {landmark("Tower", 3), landmark("Yard", 2)});
  rater.evidence = parseEvidence(towerEvidence, "evidence.csv");
  const Rendered rendered = render({rater}, folder, "small");
  EXPECT_EQ(rendered.pages, 1);
  EXPECT_EQ(rendered.figure.pageCount, 1);
  for (const char* text :
       {"Data set Oxford", "session 2026-12-22 09:00:00", "row image", "column image", "Tower",
        "Yard", "IMG_1000", "HARRIS", "SURF", "match (1)", "mismatch (0)", "not judged",
        "whisker: cluster bootstrap 95%", "Verdicts against the homography", "15 inliers",
        "no homography", "distinct: 50%", "page 1 of 1"})
    EXPECT_TRUE(contains(rendered.text, text)) << text << " not in\n" << rendered.text;
  EXPECT_FALSE(contains(rendered.text, "Agreement between raters"));  // one rater only

  // The SVG holds its labels as text, not as outlines of glyphs.
  EXPECT_EQ(rendered.figure.svg.rfind("<?xml", 0), 0u);
  // ">Tower" is given without a closing tag, so further text may follow the name in the same
  // label.
  for (const char* text : {">Tower", ">IMG_1000</text>", ">HARRIS</text>", "font-family=\"DejaVu Sans",
                           "stroke=\"none\""})
    EXPECT_TRUE(contains(rendered.figure.svg, text)) << text;
  EXPECT_FALSE(contains(rendered.figure.svg, "<symbol"));  // Cairo's glyph outlines
  ASSERT_EQ(rendered.figure.pagePngs.size(), 1u);
  const cv::Mat png = cv::imread(folder.file("small-1.png"));
  // cv::imread returns an empty matrix for a file it cannot read or decode.
  ASSERT_FALSE(png.empty());
  // Two pixels per point of an A4 landscape page.
  EXPECT_EQ(png.cols, 1684);
  EXPECT_EQ(png.rows, 1190);
}

TEST(SummaryFigure, ManyOrLargeLandmarksWrapOntoFurtherPagesEachItsOwnPng) {
  TempFolder folder;
  std::vector<LandmarkJudgements> many;
  // The names run from L100 to L149. As all have three digits, none is part of another; with L1
  // and L10, finding the second would also satisfy the search for the first.
  for (int i = 0; i < 50; ++i) many.push_back(landmark("L" + std::to_string(100 + i), 2));
  const Rendered fifty = render({raterOf("ann", many)}, folder, "many");
  EXPECT_GT(fifty.pages, 3);
  EXPECT_EQ(fifty.figure.pageCount, fifty.pages);
  for (int i = 0; i < 50; ++i)
    EXPECT_TRUE(contains(fifty.text, "L" + std::to_string(100 + i))) << i;
  EXPECT_TRUE(contains(fifty.text, "page " + std::to_string(fifty.pages) + " of " +
                                       std::to_string(fifty.pages)));
  ASSERT_EQ(fifty.figure.pagePngs.size(), static_cast<size_t>(fifty.pages));
  // The last page must be as large as the others, however little stands on it.
  const cv::Mat last = cv::imread(folder.file("many-" + std::to_string(fifty.pages) + ".png"));
  EXPECT_EQ(last.cols, 1684);
  EXPECT_EQ(last.rows, 1190);

  // A single landmark can also need several pages. Finding the name of its 60th image shows that
  // its end was not cut off.
  const Rendered large = render({raterOf("ann", {landmark("Big", 60)})}, folder, "large");
  EXPECT_GT(large.pages, 1);
  EXPECT_TRUE(contains(large.text, "IMG_1059"));
}

// Every page of reports of one to nine raters, with evidence, and of a
// large data set: no label runs into another, none comes within 28 pt of
// the page's edge.
TEST(SummaryFigure, LabelsStayApartAndOffTheEdge) {
  struct Case {
    std::string what;
    size_t raters;
    size_t landmarks;
    size_t images;
  };
  // The numbers are raters, landmarks and images per landmark. The gaps made below need a second
  // or third rater, so the cases with one rater are without them.
  const std::vector<Case> cases = {
      {"one rater", 1, 2, 3}, {"three raters", 3, 2, 10}, {"nine raters", 9, 2, 4},
      {"50 landmarks of 20 images", 1, 50, 20}};
  for (const Case& c : cases) {
    TempFolder folder;
    std::vector<RaterResults> raters;
    for (size_t r = 0; r < c.raters; ++r) {
      std::vector<LandmarkJudgements> landmarks;
      for (size_t l = 0; l < c.landmarks; ++l) landmarks.push_back(landmark("Landmark " + std::to_string(l), c.images));
      if (r == 1) landmarks[0].answers[3].reset();  // a block without answers
      if (r == 2)  // a system without answers anywhere: its bar says "no answers"
        for (LandmarkJudgements& landmark : landmarks) landmark.answers[2].reset();
      // Raters are called "rater A", "rater B" and so on, up to "rater I" for nine.
      raters.push_back(raterOf("rater " + std::string(1, static_cast<char>('A' + r)), landmarks));
      raters.back().evidence = parseEvidence(towerEvidence, "evidence.csv");
    }
    // Kept in a variable because both the drawn PDF and the layout painted below use its input.
    const FigureData data(raters);
    render(data, folder, "layout");
    const std::vector<PdfPage> pages = pdfWords(folder.file("layout.pdf"));
    ASSERT_FALSE(pages.empty()) << c.what;
    for (size_t p = 0; p < pages.size(); ++p) {
      // An empty string means that no two words overlap; otherwise the text tells which ones do.
      EXPECT_EQ(overlappingWords(pages[p]), "") << c.what << ", page " << p + 1;
      EXPECT_GE(nearestToEdge(pages[p]), 28) << c.what << ", page " << p + 1;
    }
    // The texts written upwards too, as the layout places them.
    const SummaryPages laidOut = layOutSummaryPages(data.input);
    for (int p = 0; p < laidOut.pageCount; ++p) {
      // Each page gets a new canvas. With a shared one, labels at the same place on different
      // pages would count as overlapping.
      LabelBoxCanvas canvas;
      laidOut.paint(canvas, p);
      EXPECT_EQ(overlappingLabels(canvas.boxes), "") << c.what << ", page " << p + 1;
      // The page is 842 by 595 pt, so boxes must lie between 28 and 814 across and between 28 and
      // 567 down.
      for (const LabelBox& box : canvas.boxes)
        EXPECT_TRUE(box.xMin >= 28 && box.yMin >= 28 && box.xMax <= 842 - 28 && box.yMax <= 595 - 28)
            << c.what << ", page " << p + 1 << ": \"" << box.text << "\" at (" << box.xMin << ", "
            << box.yMin << ")";
    }
  }
}

TEST(SummaryFigure, SeveralRatersAddAnAgreementPanelAndShareALandmarksPage) {
  TempFolder folder;
  // Row 0, column 1 lies above the diagonal, where landmark() puts a mismatch. Turning it into a
  // match makes bob differ from ann in one HARRIS cell.
  LandmarkJudgements other = landmark("Tower", 3);
  (*other.answers[0])[0][1] = Answer::match;
  const Rendered rendered =
      render({raterOf("ann", {landmark("Tower", 3)}), raterOf("bob", {other})}, folder, "raters");
  for (const char* text : {"Agreement between raters", "Krippendorff", "HARRIS · ann",
                           "HARRIS · bob", "Cohen"})
    EXPECT_TRUE(contains(rendered.text, text)) << text << " not in\n" << rendered.text;
}

TEST(FigureLabel, ShortensLongNamesInTheMiddleAndReplacesWhatCannotBeShown) {
  const TextStyle style{7, false, {}};
  EXPECT_EQ(figureLabel("IMG_0001", 100, style), "IMG_0001");
  // Too wide for 60, so the middle gives way to "…". Both ends must survive, here "DSC" and "01",
  // since numbered names often differ at the end alone.
  const std::string shortened = figureLabel("DSC_2019_05_04_cathedral_west_front_0001", 60, style);
  EXPECT_LE(textWidth(shortened, style), 60);
  EXPECT_EQ(shortened.rfind("DSC", 0), 0u) << shortened;
  EXPECT_NE(shortened.find("…"), std::string::npos) << shortened;
  EXPECT_EQ(shortened.substr(shortened.size() - 2), "01") << shortened;
  // The line feed and the byte 0xff, which is never valid in UTF-8, each become one "?". The
  // two-byte "ö" below is valid and stays.
  EXPECT_EQ(figureLabel("a\nb\xff", 100, style), "a?b?");
  EXPECT_EQ(figureLabel("Kölner Dom", 100, style), "Kölner Dom");
}

// A statistic that rounds to zero reads "0.00", not "-0.00".
TEST(FigureStyle, NumbersThatRoundToZeroHaveNoSign) {
  // The sign goes when all the digits shown are zero: -0.004 reads "0.00", but -0.006 rounds to
  // "-0.01". As a percentage, -0.0001 is -0.01%, which is zero with no decimals and with one.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {decimalLabel(-2.498e-16), "0.00"}, {decimalLabel(-0.004), "0.00"},
      {decimalLabel(-0.006), "-0.01"},    {percentLabel(-0.0001), "0%"},
      {percentLabel(-0.0001, 1), "0.0%"}, {decimalLabel(0.5714), "0.57"}};
  for (const auto& [label, expected] : cases) EXPECT_EQ(label, expected);
}
