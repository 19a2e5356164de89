#include "evaluation/session_replay.h"

#include "features/feature_system.h"

namespace {

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

// The first difference between the journal's listing and the data set's.
void checkListing(const JournalListing& journal, const JournalListing& dataSet) {
  auto j = journal.begin();
  auto d = dataSet.begin();
  for (; j != journal.end() && d != dataSet.end(); ++j, ++d) {
    if (j->first != d->first) {
      if (j->first < d->first) throw JournalError("landmark " + quoted(j->first) + " of the journal is not in the data set");
      throw JournalError("landmark " + quoted(d->first) + " of the data set is not in the journal");
    }
    const std::vector<std::string>& was = j->second;
    const std::vector<std::string>& is = d->second;
    for (std::size_t i = 0; i < was.size() || i < is.size(); ++i) {
      if (i < was.size() && i < is.size() && was[i] == is[i]) continue;
      const std::string where = "landmark " + quoted(j->first) + ", image " + std::to_string(i + 1) + ": ";
      if (i >= is.size()) throw JournalError(where + "the journal has " + quoted(was[i]) + ", the data set no image");
      if (i >= was.size()) throw JournalError(where + "the data set has " + quoted(is[i]) + ", the journal no image");
      throw JournalError(where + "the journal has " + quoted(was[i]) + ", the data set " + quoted(is[i]));
    }
  }
  if (j != journal.end()) throw JournalError("landmark " + quoted(j->first) + " of the journal is not in the data set");
  if (d != dataSet.end()) throw JournalError("landmark " + quoted(d->first) + " of the data set is not in the journal");
}

// The session's walk: landmarks in order, then systems, rows and columns.
class WalkCursor {
 public:
  explicit WalkCursor(const JournalListing& listing) : landmark(listing.begin()), end(listing.end()) {}

  bool done() const { return landmark == end; }
  const std::string& landmarkName() const { return landmark->first; }
  int systemIndex() const { return system; }
  std::size_t rowIndex() const { return row; }
  std::size_t columnIndex() const { return column; }
  const std::string& image(std::size_t index) const { return landmark->second[index]; }
  std::size_t imageCount() const { return landmark->second.size(); }

  std::string describe(std::size_t atColumn) const {
    return quoted(landmarkName()) + " " + featureSystemName(system) + " (" + quoted(image(row)) + ", " +
           quoted(image(atColumn)) + ")";
  }

  void forward() {
    if (++column < imageCount()) return;
    column = 0;
    if (++row < imageCount()) return;
    row = 0;
    if (++system < featureSystemCount) return;
    system = 0;
    ++landmark;
  }
  void back() { --column; }

 private:
  JournalListing::const_iterator landmark, end;
  int system = 0;
  std::size_t row = 0, column = 0;
};

std::string eventPair(const JournalEvent& event) {
  return quoted(event.landmark) + " " + event.system + " (" + quoted(event.rowImage) + ", " +
         quoted(event.columnImage) + ")";
}

bool names(const JournalEvent& event, const WalkCursor& at, std::size_t column) {
  return event.landmark == at.landmarkName() && event.system == featureSystemName(at.systemIndex()) &&
         event.rowImage == at.image(at.rowIndex()) && event.columnImage == at.image(column);
}

[[noreturn]] void failAt(const JournalEvent& event, const std::string& what) {
  throw JournalError(std::string(SessionJournal::fileName) + " line " + std::to_string(event.line) + ": " + what);
}

}  // namespace

JournalListing listingOf(const LandmarkMap& imageFiles, const std::string& folder) {
  const std::string prefix = FileFinder::scanRoot(folder) + "/";
  JournalListing listing;
  for (const auto& [landmark, paths] : imageFiles) {
    std::vector<std::string>& relative = listing[landmark];
    for (const std::string& path : paths) {
      relative.push_back(path.compare(0, prefix.size(), prefix) == 0 ? path.substr(prefix.size()) : path);
    }
  }
  return listing;
}

ResumePlan replayJournal(const Journal& journal, const LandmarkMap& imageFiles, const std::string& folder) {
  const JournalListing dataSet = listingOf(imageFiles, folder);
  checkListing(journal.listing, dataSet);

  ResumePlan plan;
  WalkCursor cursor(dataSet);
  for (const JournalEvent& event : journal.events) {
    if (cursor.done()) failAt(event, "an answer after the last pair of the session: " + eventPair(event));
    BlockProgress& block = plan[{cursor.landmarkName(), cursor.systemIndex()}];
    if (event.isUndo) {
      if (!block.canUndo || cursor.columnIndex() == 0 || !names(event, cursor, cursor.columnIndex() - 1)) {
        failAt(event, "an undo of " + eventPair(event) + " where no judgement of it can be taken back");
      }
      block.answers.pop_back();
      block.canUndo = false;
      cursor.back();
      continue;
    }
    if (!names(event, cursor, cursor.columnIndex())) {
      failAt(event, "the journal judges " + eventPair(event) + " where the session's next pair is " +
                        cursor.describe(cursor.columnIndex()));
    }
    block.answers.push_back(event.isMatch);
    // An answer that ends a row cannot be taken back from the next row.
    block.canUndo = cursor.columnIndex() + 1 < cursor.imageCount();
    cursor.forward();
  }
  return plan;
}

std::size_t answerCount(const ResumePlan& plan) {
  std::size_t count = 0;
  for (const auto& [block, progress] : plan) count += progress.answers.size();
  return count;
}
