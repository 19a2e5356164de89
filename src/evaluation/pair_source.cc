#include "evaluation/pair_source.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iostream>

#include "dataset/grey_image.h"
#include "evaluation/image_features.h"
#include "evaluation/elapsed_time.h"
#include "features/feature_console.h"
#include "features/feature_system_factory.h"
#include "features/working_resolution.h"
#include "parallel/parallel_loop.h"

namespace {

// workAhead's first goals: the walk's pair, which the worker begins at once,
// and the next, which it begins once the walk's pair is on screen.
constexpr std::size_t walksGoal = 1;
constexpr std::size_t nearGoals = 2;

// How long the pair must have been on screen (the operator looking at it)
// before the worker begins work beyond the next pair.
constexpr std::chrono::milliseconds lookBeforeFarAhead{250};

// Rows of the row image searched at a time for the 'm' view ahead, a few
// milliseconds' work: between blocks it gives way to the walk.
constexpr int flannViewBlockRows = 2048;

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
                       const GroundTruth* groundTruth, const PairDrawing& drawing, bool prefetch,
                       double featureMegapixels, const JudgedSystems& judged)
    : walk(walk), paths(std::move(paths)), groundTruth(groundTruth), drawing(drawing), place(walk.first()) {
  CV_Assert(static_cast<int>(judged.size()) == walk.systemCount());
  for (const JudgedSystem& system : judged) {
    externals.push_back(system.external);
    // An outside system's keypoints are given in the photographs' own pixels.
    std::unique_ptr<FeatureSystem>& computed = builtIn.emplace_back();
    if (system.external) continue;
    computed = createFeatureSystem(system.builtInIndex);
    if (featureMegapixels > 0) {
      computed = atWorkingResolution(std::move(computed), featureMegapixels * pixelsPerMegapixel);
    }
  }
  if (prefetch) {
    worker = std::thread(&PairSource::work, this, Role::worker);
    indexer = std::thread(&PairSource::work, this, Role::indexer);
  }
}

PairSource::~PairSource() {
  {
    const std::lock_guard<std::mutex> lock(mutex);
    stopping = true;
  }
  changed.notify_all();
  if (worker.joinable()) worker.join();
  if (indexer.joinable()) indexer.join();
}

void PairSource::moveTo(const PairPosition& pair, std::uint64_t colours) {
  const std::lock_guard<std::mutex> lock(mutex);
  place = pair;
  flannColours = colours;
  shownAt.reset();
  // Every path belongs to one landmark only: the images of the landmarks
  // before are not needed again. A step computing one keeps its own share.
  for (; firstKeptLandmark < pair.landmark && firstKeptLandmark < paths.size(); ++firstKeptLandmark) {
    for (const std::string& path : *paths[firstKeptLandmark]) images.erase(path);
  }
  const std::optional<PairPosition> undone = SessionWalk::undoTarget(pair);
  const std::size_t keptFrom = walk.ordinal(undone ? *undone : pair);
  pairResults.erase(pairResults.begin(), pairResults.lower_bound(keptFrom));
  pairFlannMatches.erase(pairFlannMatches.begin(), pairFlannMatches.lower_bound(keptFrom));
  changed.notify_all();
}

std::shared_ptr<PairSource::ImageSlot> PairSource::slot(const PairPosition& pair, std::size_t image) {
  std::shared_ptr<ImageSlot>& found = images[(*paths[pair.landmark])[image]];
  if (!found) found = std::make_shared<ImageSlot>(builtIn.size());
  return found;
}

PairSource::Progress& PairSource::progressOf(const Step& step) {
  switch (step.kind) {
    case Step::Kind::features:
      return slot(step.pair, step.image)->features[step.pair.system];
    case Step::Kind::index:
      return slot(step.pair, step.image)->features[step.pair.system].index;
    case Step::Kind::results:
      return pairResults[walk.ordinal(step.pair)];
    case Step::Kind::flannMatches:
      break;
  }
  return pairFlannMatches[walk.ordinal(step.pair)];
}

void PairSource::obtain(const Step& step, std::unique_lock<std::mutex>& lock) {
  for (const Step& need : withPrerequisites(step)) {
    for (;;) {
      State& state = progressOf(need).state;
      if (state == State::ready) break;
      walkWaits = true;
      if (state == State::missing) {
        state = State::computing;
        const ForegroundWork operatorWaits;
        compute(need, lock, false);
        break;
      }
      wanted = need;
      changed.notify_all();
      changed.wait(lock);
    }
    wanted.reset();
    if (walkWaits) {
      walkWaits = false;
      changed.notify_all();  // work set aside for the walk goes on
    }
    if (const std::exception_ptr error = progressOf(need).error) std::rethrow_exception(error);
  }
}

bool PairSource::walkWaitsForOtherThan(const Step& step) const {
  return walkWaits && !(wanted && wanted->kind == step.kind && wanted->pair == step.pair);
}

void PairSource::compute(const Step& step, std::unique_lock<std::mutex>& lock, bool givesWay) {
  switch (step.kind) {
    case Step::Kind::features:
      computeFeatures(step, lock);
      break;
    case Step::Kind::index:
      computeIndex(step, lock);
      break;
    case Step::Kind::results:
      computeResults(step, lock);
      break;
    case Step::Kind::flannMatches:
      computeFlannView(step, lock, givesWay);
      break;
  }
  changed.notify_all();
}

void PairSource::computeFeatures(const Step& step, std::unique_lock<std::mutex>& lock) {
  const std::shared_ptr<ImageSlot> image = slot(step.pair, step.image);
  const std::string& landmark = walk.landmarkName(step.pair.landmark);
  const std::string& path = (*paths[step.pair.landmark])[step.image];
  FeatureSystem* const system = builtIn[step.pair.system].get();
  const ExternalSystem* const external = externals[step.pair.system];
  ImageSlot::Features& features = image->features[step.pair.system];
  lock.unlock();
  // Only this thread computes this system's slot now, and reads of the image
  // pass its once flag; the walk reads the slot once it is ready.
  std::exception_ptr error;
  std::string console;
  const auto start = std::chrono::steady_clock::now();
  try {
    std::call_once(image->loaded, [&] { image->warning = loadImageFile(image->file, landmark, path); });
    const ConsoleCapture capture;
    if (external) {
      readExternalFeatures(*external, path, step.pair.system, image->file);
    } else {
      ensureFeatures(system, step.pair.system, image->file);
    }
    console = capture.text();
  } catch (...) {
    error = std::current_exception();
  }
  const double took = millisecondsSince(start);
  lock.lock();
  features.computeMs = took;
  features.console = std::move(console);
  features.error = error;
  features.state = State::ready;
}

void PairSource::computeIndex(const Step& step, std::unique_lock<std::mutex>& lock) {
  const std::shared_ptr<ImageSlot> image = slot(step.pair, step.image);
  ImageSlot::Features& features = image->features[step.pair.system];
  lock.unlock();
  // The features are ready and stay as they are while their index is built.
  std::exception_ptr error;
  std::shared_ptr<const DescriptorIndex> trees;
  const auto start = std::chrono::steady_clock::now();
  try {
    trees = std::make_shared<const DescriptorIndex>(image->file.descriptors[step.pair.system]);
  } catch (...) {
    error = std::current_exception();
  }
  const double took = millisecondsSince(start);
  lock.lock();
  features.index.trees = std::move(trees);
  features.index.computeMs = took;
  features.index.error = error;
  features.index.state = State::ready;
}

void PairSource::computeResults(const Step& step, std::unique_lock<std::mutex>& lock) {
  // The walk may move on to another landmark meanwhile and drop these
  // images from the source; the step keeps its share of them.
  const std::shared_ptr<ImageSlot> row = slot(step.pair, step.pair.row);
  const std::shared_ptr<ImageSlot> column = slot(step.pair, step.pair.column);
  const std::shared_ptr<const DescriptorIndex> columnIndex = column->features[step.pair.system].index.trees;
  PairInput pairInput = input(step.pair, lock);
  const ExternalSystem* const external = externals[step.pair.system];
  const std::vector<std::string>& landmarkPaths = *paths[step.pair.landmark];
  const std::string& landmark = walk.landmarkName(step.pair.landmark);
  const Marks marks = viewsAheadMarks;
  lock.unlock();
  std::exception_ptr error;
  Drawn drawn;
  try {
    std::vector<Match> given;
    if (external && external->givesMatches()) {
      given = external->matchesOf(landmarkPaths[step.pair.row], pairInput.rowKeypoints(),
                                  landmarkPaths[step.pair.column], pairInput.columnKeypoints());
      pairInput.givenMatches = &given;
    }
    const std::optional<cv::Matx33d> truth =
        groundTruth ? groundTruthHomography(*groundTruth, landmark, pairInput.rowImage.name, pairInput.columnImage.name)
                    : std::nullopt;
    drawn.results = computePair(pairInput, truth);
    if (marks.weight > 0) {
      drawn.firstView = drawing.firstView(pairInput, drawn.results, marks.drawIntensity, marks.weight);
      drawn.marks = marks;
    } else {
      drawing.scaleAhead(pairInput);
    }
  } catch (...) {
    error = std::current_exception();
  }
  lock.lock();
  Cell<Drawn>& cell = pairResults[walk.ordinal(step.pair)];
  cell.value = std::move(drawn);
  cell.error = error;
  cell.state = State::ready;
}

void PairSource::computeFlannView(const Step& step, std::unique_lock<std::mutex>& lock, bool givesWay) {
  const std::shared_ptr<ImageSlot> row = slot(step.pair, step.pair.row);
  const std::shared_ptr<ImageSlot> column = slot(step.pair, step.pair.column);
  const std::shared_ptr<const DescriptorIndex> columnIndex = column->features[step.pair.system].index.trees;
  const PairInput pairInput = input(step.pair, lock);
  const std::size_t ordinal = walk.ordinal(step.pair);
  const int rows = pairInput.rowDescriptors().rows;
  // The cell stays while the walk is at the pair or the one after; once it
  // is dropped, nobody needs what is left to do.
  const auto cell = [&]() -> Cell<FlannView>* {
    const auto found = pairFlannMatches.find(ordinal);
    return found == pairFlannMatches.end() ? nullptr : &found->second;
  };
  // Ahead, the view is only for the pair on screen, and waits while the walk
  // waits for anything else; a source that stops leaves it.
  const auto giveWay = [&] {
    if (!givesWay || (step.pair == place && !walkWaitsForOtherThan(step) && !stopping)) return false;
    cell()->state = State::missing;
    return true;
  };
  std::exception_ptr error;
  for (int from = cell()->value.searchedRows; from < rows && !error; from = cell()->value.searchedRows) {
    if (giveWay()) return;
    const cv::Range block(from, std::min(rows, from + flannViewBlockRows));
    lock.unlock();
    std::vector<cv::DMatch> found;
    try {
      found = computeFlannMatches(pairInput, block);
    } catch (...) {
      error = std::current_exception();
    }
    lock.lock();
    if (!cell()) return;
    FlannView& view = cell()->value;
    view.matches.insert(view.matches.end(), found.begin(), found.end());
    view.searchedRows = block.end;
  }
  if (!error && step.pair == place && viewsAheadMarks.weight > 0 && cell()->value.drawn.picture.empty()) {
    if (giveWay()) return;
    const std::uint64_t colours = flannColours;
    const std::vector<cv::DMatch> matches = cell()->value.matches;
    lock.unlock();
    ColouredPicture drawn;
    try {
      drawn = drawFromGeneratorState(colours, [&] { return drawing.flannView(pairInput, matches); });
    } catch (...) {
      error = std::current_exception();
    }
    lock.lock();
    if (!cell()) return;
    cell()->value.drawn = drawn;
  }
  cell()->error = error;
  cell()->state = State::ready;
}

PairInput PairSource::input(const PairPosition& pair, std::unique_lock<std::mutex>&) {
  const std::shared_ptr<ImageSlot> row = slot(pair, pair.row);
  const std::shared_ptr<ImageSlot> column = slot(pair, pair.column);
  return {pair.system, row->file, column->file, *column->features[pair.system].index.trees};
}

double PairSource::reachImage(const PairPosition& pair, std::size_t image) {
  std::unique_lock<std::mutex> lock(mutex);
  const std::shared_ptr<ImageSlot> reached = slot(pair, image);
  ImageSlot::Features& features = reached->features[pair.system];
  const std::vector<cv::KeyPoint>& keypoints = reached->file.keypoints[pair.system];
  const Step indexStep{Step::Kind::index, pair, image};
  if (features.state == State::ready && features.reached &&
      (keypoints.empty() || reached->file.descriptors[pair.system].total() == 0)) {
    // Every visit computes an empty slot again, and prints that again; its
    // index (of nothing, quickly built) is built again after, and nobody
    // may be building the old one meanwhile.
    obtain(indexStep, lock);
    features.state = State::missing;
    features.reached = false;
    features.index = {};
  }
  obtain({Step::Kind::features, pair, image}, lock);
  if (!reached->warned) std::cerr << reached->warning << std::flush;
  reached->warned = true;
  double took = 0;
  if (!features.reached) {
    std::cout << features.console << std::flush;
    took += features.computeMs;
  }
  features.reached = true;
  // The row image's index is not needed before a pair in which it is the
  // column image.
  if (image == pair.column) {
    obtain(indexStep, lock);
    if (!features.index.reached) took += features.index.computeMs;
    features.index.reached = true;
  }
  return took;
}

bool PairSource::computed(const PairPosition& pair) {
  const std::lock_guard<std::mutex> lock(mutex);
  const std::vector<Step> needs = withPrerequisites({Step::Kind::results, pair});
  return std::all_of(needs.begin(), needs.end(), [&](const Step& need) { return progressOf(need).state == State::ready; });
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

void PairSource::shown(const PairPosition& pair) {
  const std::lock_guard<std::mutex> lock(mutex);
  if (pair == place) shownAt = std::chrono::steady_clock::now();
  changed.notify_all();
}

void PairSource::drawViewsAheadWith(int drawIntensity, int markWeight) {
  const std::lock_guard<std::mutex> lock(mutex);
  viewsAheadMarks = {drawIntensity, markWeight};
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
  return takeAtGeneratorState(pairFlannMatches[walk.ordinal(pair)].value.drawn);
}

bool PairSource::nextStep(Role role, Step& step, std::optional<std::chrono::steady_clock::time_point>& wakeAt) {
  const std::vector<Step> goals = workAhead(walk, place, walkWaits);
  for (std::size_t goal = 0; goal < goals.size(); ++goal) {
    // Work beyond the next pair takes seconds at a time on large
    // photographs and cannot be stopped once begun: it waits until the
    // operator has looked at the pair on screen for a moment, so that one
    // who answers at once never finds the processors taken by it.
    // Nor does the next pair's work begin before the walk's pair is on
    // screen: drawing it (and opening the window, at the start) would wait
    // for the processors. The indexer takes one processor only.
    if (role == Role::worker) {
      if (goal >= walksGoal && !shownAt) return false;
      if (goal >= nearGoals && std::chrono::steady_clock::now() < *shownAt + lookBeforeFarAhead) {
        wakeAt = *shownAt + lookBeforeFarAhead;
        return false;
      }
    }
    for (const Step& need : withPrerequisites(goals[goal])) {
      const Progress& progress = progressOf(need);
      const bool ours = (need.kind == Step::Kind::index) == (role == Role::indexer);
      if (progress.state == State::missing && ours) {
        step = need;
        return true;
      }
      // Steps after one that the other thread has still to compute wait for
      // it; what a failed step was needed for fails when the walk gets there.
      if (progress.state != State::ready || progress.error) break;
    }
  }
  return false;
}

void PairSource::work(Role role) {
  const BackgroundThread givesWay;
  std::unique_lock<std::mutex> lock(mutex);
  for (;;) {
    Step step;
    for (;;) {
      // The worker begins nothing new while the walk computes or waits:
      // what the operator waits for has the processors to itself.
      std::optional<std::chrono::steady_clock::time_point> wakeAt;
      const bool mayBegin = role == Role::indexer || !walkWaits;
      if (stopping || (mayBegin && nextStep(role, step, wakeAt))) break;
      if (wakeAt) {
        changed.wait_until(lock, *wakeAt);
      } else {
        changed.wait(lock);
      }
    }
    if (stopping) return;
    progressOf(step).state = State::computing;
    compute(step, lock, true);
  }
}

bool prefetchFromEnvironment() {
  const char* setting = std::getenv("MATCHJUDGE_PREFETCH");
  return setting == nullptr || std::string(setting) != "0";
}
