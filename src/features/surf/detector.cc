#include "features/surf/detector.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "parallel/parallel_loop.h"

namespace {

// Weight of Dxy in the determinant, balancing box filters against Gaussians.
constexpr float kDxyWeight = 0.9f;
// A refined point may move at most this many samples from its maximum.
constexpr double kMaxRefinementOffset = 1.0;
// The first octave's sides are kFirstSide + kSideStep * k, sampled at every pixel.
constexpr int kFirstSide = 9;
constexpr int kSideStep = 6;

// One filter side of an octave, sampled on the octave's grid.
struct Layer {
  int side = 0;
  // The window of grid sample (row, col) has its top-left pixel at
  // (row * step + windowShift, col * step + windowShift).
  int windowShift = 0;
  // Grid samples, CV_32F det and CV_8S trace sign; zero outside the valid range.
  cv::Mat det;
  cv::Mat traceSign;
  // Inclusive grid ranges where the window lies wholly inside the image.
  int firstRow = 0, lastRow = -1, firstCol = 0, lastCol = -1;
};

struct Octave {
  int index = 0;
  // Sampling interval and side step, both 2^index times the first octave's.
  int samplingStep = 1;
  int sideStep = kSideStep;
  std::vector<Layer> layers;
};

// First grid index whose window, starting shift pixels after the sample's
// multiple of step, begins inside the image.
int firstValidSample(int shift, int step) { return shift >= 0 ? 0 : (-shift + step - 1) / step; }

// Last grid index whose window of side pixels ends inside extent pixels.
int lastValidSample(int shift, int side, int step, int extent) {
  const int lastStart = extent - side - shift;
  return lastStart < 0 ? -1 : lastStart / step;
}

// The octaves in which at least the first inner layer can be searched: the
// layer above it fits the image at least three times across and down. The
// larger layers of such an octave may fit fewer times or not at all; their
// inner layers are then not searched.
std::vector<Octave> planOctaves(const SurfIntegralImage& integral, const SurfDetectorSettings& settings) {
  std::vector<Octave> octaves;
  const int layerCount = settings.nOctaveLayers + 2;
  for (int o = 0; o < settings.nOctaves; ++o) {
    Octave octave;
    octave.index = o;
    octave.samplingStep = 1 << o;
    octave.sideStep = kSideStep << o;
    const int step = octave.samplingStep;
    const int gridRows = integral.rows() > 0 ? (integral.rows() - 1) / step + 1 : 0;
    const int gridCols = integral.cols() > 0 ? (integral.cols() - 1) / step + 1 : 0;
    for (int k = 0; k < layerCount; ++k) {
      Layer layer;
      layer.side = (kFirstSide + kSideStep * k) << o;
      // Grid sample i stands for pixel i * step + step / 2, and its window
      // starts side / 2 pixels before that.
      layer.windowShift = step / 2 - layer.side / 2;
      layer.firstRow = firstValidSample(layer.windowShift, step);
      layer.lastRow = lastValidSample(layer.windowShift, layer.side, step, integral.rows());
      layer.firstCol = firstValidSample(layer.windowShift, step);
      layer.lastCol = lastValidSample(layer.windowShift, layer.side, step, integral.cols());
      octave.layers.push_back(layer);
    }
    // Maxima need a 3 x 3 neighbourhood in the layer above.
    const Layer& firstAbove = octave.layers[2];
    if (firstAbove.lastRow - firstAbove.firstRow < 2 || firstAbove.lastCol - firstAbove.firstCol < 2) break;
    for (Layer& layer : octave.layers) {
      layer.det = cv::Mat::zeros(gridRows, gridCols, CV_32F);
      layer.traceSign = cv::Mat::zeros(gridRows, gridCols, CV_8S);
    }
    octaves.push_back(std::move(octave));
  }
  return octaves;
}

// det and trace sign along grid row `row` of one layer.
void computeLayerRow(const SurfIntegralImage& integral, const HessianBoxFilter& filter, int step, int row,
                     Layer& layer) {
  float* det = layer.det.ptr<float>(row);
  int8_t* sign = layer.traceSign.ptr<int8_t>(row);
  const uint32_t* topLeft =
      integral.corner(layer.firstCol * step + layer.windowShift, row * step + layer.windowShift);
  for (int col = layer.firstCol; col <= layer.lastCol; ++col, topLeft += step) {
    const HessianResponses r = filter.at(topLeft);
    const float weightedDxy = kDxyWeight * r.dxy;
    det[col] = r.dxx * r.dyy - weightedDxy * weightedDxy;
    sign[col] = r.dxx + r.dyy >= 0 ? 1 : -1;
  }
}

// Fills every layer of every octave, in parallel over all layer rows.
void computeResponses(const SurfIntegralImage& integral, std::vector<Octave>& octaves) {
  struct RowTask {
    Octave* octave;
    Layer* layer;
    const HessianBoxFilter* filter;
    int row;
  };
  std::vector<std::unique_ptr<HessianBoxFilter>> filters;
  std::vector<RowTask> tasks;
  for (Octave& octave : octaves) {
    for (Layer& layer : octave.layers) {
      if (layer.lastCol < layer.firstCol) continue;
      filters.push_back(std::make_unique<HessianBoxFilter>(layer.side, integral));
      for (int row = layer.firstRow; row <= layer.lastRow; ++row)
        tasks.push_back({&octave, &layer, filters.back().get(), row});
    }
  }
  parallelLoop(cv::Range(0, static_cast<int>(tasks.size())), static_cast<int>(tasks.size()), [&](const cv::Range& range) {
    for (int t = range.start; t < range.end; ++t)
      computeLayerRow(integral, *tasks[t].filter, tasks[t].octave->samplingStep, tasks[t].row, *tasks[t].layer);
  });
}

// True when value, at (row, col) of the middle layer, exceeds its 26
// neighbours there and in the layers below and above. The searched samples
// lie at least one sample inside the top layer's valid range, so every
// compared sample has been computed.
bool isLocalMaximum(const Layer& below, const Layer& middle, const Layer& above, int row, int col, float value) {
  for (const Layer* layer : {&below, &middle, &above}) {
    for (int r = row - 1; r <= row + 1; ++r) {
      const float* det = layer->det.ptr<float>(r);
      for (int c = col - 1; c <= col + 1; ++c) {
        if (layer == &middle && r == row && c == col) continue;
        if (det[c] >= value) return false;
      }
    }
  }
  return true;
}

// Offset (x, y, layer) of the quadratic's peak from the sample, in samples;
// false when the fit is degenerate.
bool refinementOffset(const Layer& below, const Layer& middle, const Layer& above, int row, int col,
                      cv::Vec3d& offset) {
  auto at = [](const Layer& layer, int r, int c) { return static_cast<double>(layer.det.at<float>(r, c)); };
  const double v = at(middle, row, col);
  const cv::Vec3d gradient((at(middle, row, col + 1) - at(middle, row, col - 1)) / 2,
                           (at(middle, row + 1, col) - at(middle, row - 1, col)) / 2,
                           (at(above, row, col) - at(below, row, col)) / 2);
  const double dxx = at(middle, row, col + 1) + at(middle, row, col - 1) - 2 * v;
  const double dyy = at(middle, row + 1, col) + at(middle, row - 1, col) - 2 * v;
  const double dss = at(above, row, col) + at(below, row, col) - 2 * v;
  const double dxy = (at(middle, row + 1, col + 1) - at(middle, row + 1, col - 1) - at(middle, row - 1, col + 1) +
                      at(middle, row - 1, col - 1)) / 4;
  const double dxs =
      (at(above, row, col + 1) - at(above, row, col - 1) - at(below, row, col + 1) + at(below, row, col - 1)) / 4;
  const double dys =
      (at(above, row + 1, col) - at(above, row - 1, col) - at(below, row + 1, col) + at(below, row - 1, col)) / 4;
  const cv::Matx33d hessian(dxx, dxy, dxs, dxy, dyy, dys, dxs, dys, dss);
  cv::Vec3d solution;
  if (!cv::solve(hessian, -gradient, solution, cv::DECOMP_LU)) return false;
  offset = solution;
  return true;
}

// Keypoints of one grid row of an inner layer.
void findRowMaxima(const Octave& octave, int layerIndex, int row, double threshold,
                   std::vector<cv::KeyPoint>& keypoints) {
  const Layer& below = octave.layers[layerIndex - 1];
  const Layer& middle = octave.layers[layerIndex];
  const Layer& above = octave.layers[layerIndex + 1];
  const float* det = middle.det.ptr<float>(row);
  for (int col = above.firstCol + 1; col < above.lastCol; ++col) {
    const float value = det[col];
    if (value <= threshold || !isLocalMaximum(below, middle, above, row, col, value)) continue;
    cv::Vec3d offset;
    if (!refinementOffset(below, middle, above, row, col, offset)) continue;
    if (std::abs(offset[0]) > kMaxRefinementOffset || std::abs(offset[1]) > kMaxRefinementOffset ||
        std::abs(offset[2]) > kMaxRefinementOffset)
      continue;
    const int step = octave.samplingStep;
    cv::KeyPoint keypoint;
    // The window's centre lies (side - 1) / 2 pixels after its top-left
    // pixel: (step - 1) / 2 after the sample's multiple of step.
    const double centre = (step - 1) / 2.0;
    keypoint.pt = cv::Point2f(static_cast<float>((col + offset[0]) * step + centre),
                              static_cast<float>((row + offset[1]) * step + centre));
    keypoint.size = static_cast<float>(cvRound(middle.side + offset[2] * octave.sideStep));
    keypoint.response = value;
    keypoint.octave = octave.index;
    keypoint.class_id = middle.traceSign.at<int8_t>(row, col);
    keypoint.angle = -1;
    keypoints.push_back(keypoint);
  }
}

}  // namespace

std::vector<cv::KeyPoint> detectSurfKeypoints(const SurfIntegralImage& integral,
                                              const SurfDetectorSettings& settings) {
  std::vector<Octave> octaves = planOctaves(integral, settings);
  computeResponses(integral, octaves);

  // Search every inner layer row in parallel, each into its own list, and
  // join the lists in order so that the result does not depend on threads.
  struct SearchTask {
    const Octave* octave;
    int layer;
    int row;
  };
  std::vector<SearchTask> tasks;
  for (const Octave& octave : octaves) {
    for (int k = 1; k + 1 < static_cast<int>(octave.layers.size()); ++k) {
      const Layer& above = octave.layers[k + 1];
      for (int row = above.firstRow + 1; row < above.lastRow; ++row) tasks.push_back({&octave, k, row});
    }
  }
  std::vector<std::vector<cv::KeyPoint>> found(tasks.size());
  parallelLoop(cv::Range(0, static_cast<int>(tasks.size())), static_cast<int>(tasks.size()), [&](const cv::Range& range) {
    for (int t = range.start; t < range.end; ++t)
      findRowMaxima(*tasks[t].octave, tasks[t].layer, tasks[t].row, settings.hessianThreshold, found[t]);
  });

  std::vector<cv::KeyPoint> keypoints;
  for (const auto& row : found) keypoints.insert(keypoints.end(), row.begin(), row.end());
  return keypoints;
}
