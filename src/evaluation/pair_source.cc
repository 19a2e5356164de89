#include "evaluation/pair_source.h"

#include <chrono>
#include <cstdlib>
#include <iostream>

#include "evaluation/image_features.h"
#include "evaluation/elapsed_time.h"
#include "features/feature_console.h"
#include "features/feature_system_factory.h"
#include "views/correspondence_pictures.h"

namespace {

// Pairs after the next one whose results the worker computes ahead; with
// the next pair and the 'm' view this covers a block's first pairs before
// the walk reaches them.
constexpr int furtherPairs = 3;

// The features an outside system's file gives the image at path, into slot
// of its record, announced on the feature console. An image that is not
// readable gets none.
void readExternalFeatures(const ExternalSystem& system, const std::string& path, int slot, ImageFile& file) {
  featureConsole() << "Reading features for " << file.getDisplayName() << " from " << system.name() << std::endl;
  file.keypoints[slot].clear();
  file.descriptors[slot].release();
  if (file.image.empty()) return;
  ImageFeatures features = system.featuresOf(path);
  file.keypoints[slot] = std::move(features.keypoints);
  file.descriptors[slot] = features.descriptors;
}

}  // namespace

PairSource::PairSource(const SessionWalk& walk, std::vector<const std::vector<std::string>*> paths,
                       const GroundTruth* groundTruth, bool prefetch, const JudgedSystems& judged)
    : walk(walk), paths(std::move(paths)), groundTruth(groundTruth), place(walk.first()) {
  CV_Assert(static_cast<int>(judged.size()) == walk.systemCount());
  for (const JudgedSystem& system : judged) {
    if (system.external) {
      systems.push_back(system.external);
    } else {
      builtIn.push_back(createFeatureSystem(system.builtInIndex));
      systems.push_back(builtIn.back().get());
    }
    externals.push_back(system.external);
  }
  if (prefetch) worker = std::thread(&PairSource::work, this);
}

PairSource::~PairSource() {
  {
    const std::lock_guard<std::mutex> lock(mutex);
    stopping = true;
  }
  changed.notify_all();
  if (worker.joinable()) worker.join();
}

void PairSource::moveTo(const PairPosition& pair, std::uint64_t colours) {
  const std::lock_guard<std::mutex> lock(mutex);
  place = pair;
  flannColours = colours;
  // Every path belongs to one landmark only: the images of the landmarks
  // before are not needed again. A step computing one keeps its own share.
  for (; firstKeptLandmark < pair.landmark && firstKeptLandmark < paths.size(); ++firstKeptLandmark) {
    for (const std::string& path : *paths[firstKeptLandmark]) images.erase(path);
  }
  const std::size_t ordinal = walk.ordinal(pair);
  const std::size_t keptFrom = pair.column > 0 ? ordinal - 1 : ordinal;  // an undo goes back one pair
  pairResults.erase(pairResults.begin(), pairResults.lower_bound(keptFrom));
  pairFlannMatches.erase(pairFlannMatches.begin(), pairFlannMatches.lower_bound(keptFrom));
  changed.notify_all();
}

std::shared_ptr<PairSource::ImageSlot> PairSource::slot(const PairPosition& pair, std::size_t image) {
  std::shared_ptr<ImageSlot>& found = images[(*paths[pair.landmark])[image]];
  if (!found) found = std::make_shared<ImageSlot>(systems.size());
  return found;
}

PairSource::Progress& PairSource::progressOf(const Step& step) {
  switch (step.kind) {
    case Step::Kind::features:
      return slot(step.pair, step.image)->features[step.pair.system];
    case Step::Kind::results:
      return pairResults[walk.ordinal(step.pair)];
    case Step::Kind::flannMatches:
      break;
  }
  return pairFlannMatches[walk.ordinal(step.pair)];
}

std::vector<PairSource::Step> PairSource::withPrerequisites(const Step& step) const {
  if (step.kind == Step::Kind::features) return {step};
  return {{Step::Kind::features, step.pair, step.pair.row}, {Step::Kind::features, step.pair, step.pair.column}, step};
}

void PairSource::obtain(const Step& step, std::unique_lock<std::mutex>& lock) {
  for (const Step& need : withPrerequisites(step)) {
    for (;;) {
      State& state = progressOf(need).state;
      if (state == State::ready) break;
      if (state == State::missing && !worker.joinable()) {
        state = State::computing;
        compute(need, lock);
        break;
      }
      wanted = need;
      changed.notify_all();
      changed.wait(lock);
    }
    wanted.reset();
    if (const std::exception_ptr error = progressOf(need).error) std::rethrow_exception(error);
  }
}

void PairSource::compute(const Step& step, std::unique_lock<std::mutex>& lock) {
  std::exception_ptr error;
  if (step.kind == Step::Kind::features) {
    const std::shared_ptr<ImageSlot> image = slot(step.pair, step.image);
    const std::string& landmark = walk.landmarkName(step.pair.landmark);
    const std::string& path = (*paths[step.pair.landmark])[step.image];
    FeatureSystem& system = *systems[step.pair.system];
    const ExternalSystem* const external = externals[step.pair.system];
    ImageSlot::Features& features = image->features[step.pair.system];
    lock.unlock();
    // Only this thread computes now; the walk reads the slot once it is ready.
    std::string console;
    std::unique_ptr<DescriptorIndex> index;
    const auto start = std::chrono::steady_clock::now();
    try {
      if (!image->loaded) image->warning = loadImageFile(image->file, landmark, path);
      image->loaded = true;
      const ConsoleCapture capture;
      if (external) {
        readExternalFeatures(*external, path, step.pair.system, image->file);
      } else {
        ensureFeatures(&system, step.pair.system, image->file);
      }
      console = capture.text();
      index = std::make_unique<DescriptorIndex>(image->file.descriptors[step.pair.system]);
    } catch (...) {
      error = std::current_exception();
    }
    const double took = millisecondsSince(start);
    lock.lock();
    features.computeMs = took;
    features.console = std::move(console);
    features.index = std::move(index);
    features.error = error;
    features.state = State::ready;
  } else {
    // The walk may move on to another landmark meanwhile and drop these
    // images from the source; the step keeps its share of them.
    const std::shared_ptr<ImageSlot> row = slot(step.pair, step.pair.row);
    const std::shared_ptr<ImageSlot> column = slot(step.pair, step.pair.column);
    PairInput pairInput = input(step.pair, lock);
    const ExternalSystem* const external = externals[step.pair.system];
    const std::vector<std::string>& landmarkPaths = *paths[step.pair.landmark];
    const std::string& landmark = walk.landmarkName(step.pair.landmark);
    const Marks marks = firstViewMarks;
    const bool drawsFlannView = step.pair == place;
    const std::uint64_t colours = flannColours;
    lock.unlock();
    Drawn drawn;
    FlannView flannView;
    try {
      if (step.kind == Step::Kind::results) {
        std::vector<Match> given;
        if (external && external->givesMatches()) {
          given = external->matchesOf(landmarkPaths[step.pair.row], pairInput.rowKeypoints(),
                                      landmarkPaths[step.pair.column], pairInput.columnKeypoints());
          pairInput.givenMatches = &given;
        }
        const std::optional<cv::Matx33d> truth =
            groundTruth ? groundTruthHomography(*groundTruth, landmark, pairInput.rowImage.name,
                                                pairInput.columnImage.name)
                        : std::nullopt;
        drawn.results = computePair(pairInput, truth);
        if (marks.weight > 0) {
          const PairResults& results = drawn.results;
          drawn.firstView = filteredMatchesPicture(pairInput.rowImage.image, pairInput.columnImage.image,
                                                   results.matches, results.dispgrad, results.median,
                                                   results.dispGradFactor, marks.drawIntensity, marks.weight);
          drawn.marks = marks;
        }
      } else {
        flannView.matches = computeFlannMatches(pairInput);
        if (drawsFlannView) drawFlannView(pairInput, colours, flannView);
      }
    } catch (...) {
      error = std::current_exception();
    }
    lock.lock();
    const std::size_t ordinal = walk.ordinal(step.pair);
    Progress* progress;
    if (step.kind == Step::Kind::results) {
      Cell<Drawn>& cell = pairResults[ordinal];
      cell.value = std::move(drawn);
      progress = &cell;
    } else {
      Cell<FlannView>& cell = pairFlannMatches[ordinal];
      cell.value = std::move(flannView);
      progress = &cell;
    }
    progress->error = error;
    progress->state = State::ready;
  }
  changed.notify_all();
}

void PairSource::drawFlannView(const PairInput& pair, std::uint64_t colours, FlannView& view) {
  cv::RNG& generator = cv::theRNG();
  const cv::RNG threadState = generator;
  generator.state = colours;
  view.picture = flannMatchesPicture(pair.rowImage.image, pair.rowKeypoints(), pair.columnImage.image,
                                     pair.columnKeypoints(), view.matches);
  view.coloursBefore = colours;
  view.coloursAfter = generator.state;
  generator = threadState;
}

PairInput PairSource::input(const PairPosition& pair, std::unique_lock<std::mutex>&) {
  const std::shared_ptr<ImageSlot> row = slot(pair, pair.row);
  const std::shared_ptr<ImageSlot> column = slot(pair, pair.column);
  return {*systems[pair.system], pair.system, row->file, column->file, *column->features[pair.system].index};
}

double PairSource::reachImage(const PairPosition& pair, std::size_t image) {
  std::unique_lock<std::mutex> lock(mutex);
  const std::shared_ptr<ImageSlot> reached = slot(pair, image);
  ImageSlot::Features& features = reached->features[pair.system];
  const std::vector<cv::KeyPoint>& keypoints = reached->file.keypoints[pair.system];
  if (features.state == State::ready && features.reached &&
      (keypoints.empty() || reached->file.descriptors[pair.system].total() == 0)) {
    // Every visit computes an empty slot again, and prints that again.
    features.state = State::missing;
    features.reached = false;
  }
  obtain({Step::Kind::features, pair, image}, lock);
  if (!reached->warned) std::cerr << reached->warning << std::flush;
  reached->warned = true;
  const bool first = !features.reached;
  if (first) std::cout << features.console << std::flush;
  features.reached = true;
  return first ? features.computeMs : 0;
}

PairInput PairSource::input(const PairPosition& pair) {
  std::unique_lock<std::mutex> lock(mutex);
  return input(pair, lock);
}

PairResults PairSource::results(const PairPosition& pair) {
  std::unique_lock<std::mutex> lock(mutex);
  obtain({Step::Kind::results, pair}, lock);
  return pairResults[walk.ordinal(pair)].value.results;
}

void PairSource::drawFirstViewsWith(int drawIntensity, int markWeight) {
  const std::lock_guard<std::mutex> lock(mutex);
  firstViewMarks = {drawIntensity, markWeight};
}

cv::Mat PairSource::firstView(const PairPosition& pair, int drawIntensity, int markWeight) {
  std::unique_lock<std::mutex> lock(mutex);
  obtain({Step::Kind::results, pair}, lock);
  const Drawn& drawn = pairResults[walk.ordinal(pair)].value;
  return drawn.marks == Marks{drawIntensity, markWeight} ? drawn.firstView : cv::Mat();
}

std::vector<cv::DMatch> PairSource::flannMatches(const PairPosition& pair) {
  std::unique_lock<std::mutex> lock(mutex);
  obtain({Step::Kind::flannMatches, pair}, lock);
  return pairFlannMatches[walk.ordinal(pair)].value.matches;
}

cv::Mat PairSource::takeFlannView(const PairPosition& pair) {
  std::unique_lock<std::mutex> lock(mutex);
  obtain({Step::Kind::flannMatches, pair}, lock);
  const FlannView& view = pairFlannMatches[walk.ordinal(pair)].value;
  cv::RNG& generator = cv::theRNG();
  if (view.picture.empty() || generator.state != view.coloursBefore) return cv::Mat();
  generator.state = view.coloursAfter;
  return view.picture;
}

bool PairSource::nextStep(Step& step) {
  if (wanted && progressOf(*wanted).state == State::missing) {
    step = *wanted;
    return true;
  }
  if (walk.isEnd(place)) return false;
  std::vector<Step> goals = {{Step::Kind::results, place}};
  PairPosition ahead = walk.after(place);
  if (!walk.isEnd(ahead)) goals.push_back({Step::Kind::results, ahead});
  for (int further = 0; further < furtherPairs && !walk.isEnd(ahead); ++further) {
    ahead = walk.after(ahead);
    if (!walk.isEnd(ahead)) goals.push_back({Step::Kind::results, ahead});
  }
  for (std::size_t image = 0; image < walk.imageCount(place.landmark); ++image) {
    goals.push_back({Step::Kind::features, place, image});
  }
  // The 'm' view of the pair on screen last: drawing it is the dearest
  // step, and an operator who answers at once never asks for it.
  goals.push_back({Step::Kind::flannMatches, place});
  for (const Step& goal : goals) {
    for (const Step& need : withPrerequisites(goal)) {
      const Progress& progress = progressOf(need);
      if (progress.state == State::missing) {
        step = need;
        return true;
      }
      // What a failed step was needed for fails when the walk gets there.
      if (progress.state == State::computing || progress.error) break;
    }
  }
  return false;
}

void PairSource::work() {
  std::unique_lock<std::mutex> lock(mutex);
  for (;;) {
    Step step;
    changed.wait(lock, [&] { return stopping || nextStep(step); });
    if (stopping) return;
    progressOf(step).state = State::computing;
    compute(step, lock);
  }
}

bool prefetchFromEnvironment() {
  const char* setting = std::getenv("MATCHJUDGE_PREFETCH");
  return setting == nullptr || std::string(setting) != "0";
}
