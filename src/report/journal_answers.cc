/*
 * Rebuilds each landmark's answer matrices from a journal, then joins them with those read from
 * landmark files. JournalReplay is set up from the listing, takes the events through apply in
 * journal order, and gives up its landmarks once through result. The join works on that outcome,
 * finding landmarks and systems by name but cells by position, which is why the image lists are
 * compared first. Either stage throws ReportError at the first contradiction, so no partial result
 * comes back.
 */
#include "report/journal_answers.h"

#include <algorithm>
#include <map>

#include "dataset/image_file.h"

namespace {


std::string answerWord(Answer answer) { return answer == Answer::match ? "a match" : "a mismatch"; }

// Landmarks, their systems and their images are fixed by the constructor; events only change
// cells. landmarks and imageIndices run in parallel, and indexOfLandmark gives the position in
// both.
class JournalReplay {
 public:
  JournalReplay(const Journal& journal, const std::string& fileLabel) : fileLabel(fileLabel) {
    for (const auto& [name, paths] : journal.listing) {
      LandmarkJudgements landmark;
      landmark.name = name;
      landmark.imageNames = imageNamesFromPaths(paths);
      landmark.listedInJournal = true;
      landmark.systems = systemsOrBuiltIn(journal.systems);
      // One slot for each system, at the same index as its name; a slot stays empty until an event
      // needs its matrix.
      landmark.answers.assign(landmark.systems.size(), std::nullopt);
      std::map<std::string, size_t> indexOfPath;
      // Events name images by path, not by the shortened image name, so the lookup is keyed by
      // path. emplace keeps the first index if a path is listed twice.
      for (size_t i = 0; i < paths.size(); ++i) indexOfPath.emplace(paths[i], i);
      // Taken before the push_back below, while the size is still the index this landmark is about
      // to get.
      indexOfLandmark[name] = landmarks.size();
      imageIndices.push_back(std::move(indexOfPath));
      landmarks.push_back(std::move(landmark));
    }
  }

  // All four lookups come before the first write, so an event that fails leaves the matrices as
  // they were. A later event on the same cell replaces the earlier answer.
  void apply(const JournalEvent& event) {
    const auto landmarkIt = indexOfLandmark.find(event.landmark);
    if (landmarkIt == indexOfLandmark.end())
      fail(event, "landmark " + quotedExcerpt(event.landmark) + " is not in the journal's listing");
    LandmarkJudgements& landmark = landmarks[landmarkIt->second];
    const auto named = std::find(landmark.systems.begin(), landmark.systems.end(), event.system);
    if (named == landmark.systems.end())
      fail(event, "unknown system name " + quotedExcerpt(event.system) + ", which the journal does not judge");
    const auto system = named - landmark.systems.begin();
    const size_t row = imageIndex(event, landmarkIt->second, event.rowImage);
    const size_t column = imageIndex(event, landmarkIt->second, event.columnImage);
    std::optional<AnswerMatrix>& answers = landmark.answers[system];
    const size_t n = landmark.imageNames.size();
    // Even an undo creates the matrix if there is none yet; result removes it again if no answer
    // follows.
    if (!answers) answers = AnswerMatrix(n, std::vector<Answer>(n, Answer::unjudged));
    (*answers)[row][column] =
        event.isUndo ? Answer::unjudged : event.isMatch ? Answer::match : Answer::mismatch;
  }

  // Systems whose answers were all undone are left without a matrix again.
  std::vector<LandmarkJudgements> result() && {
    for (LandmarkJudgements& landmark : landmarks)
      for (std::optional<AnswerMatrix>& answers : landmark.answers)
        if (answers && std::all_of(answers->begin(), answers->end(), [](const auto& row) {
              // One judged cell anywhere keeps the whole matrix; only a matrix with every cell
              // unjudged is dropped.
              return std::all_of(row.begin(), row.end(),
                                 [](Answer answer) { return answer == Answer::unjudged; });
            }))
          answers.reset();
    // landmarks is a member, so without the move the return would copy every matrix. The replay is
    // spent afterwards, hence the && on result.
    return std::move(landmarks);
  }

 private:
  // Never returns, which lets callers use their iterators right after the check. The message
  // starts with label and line, as in "label:12: ".
  [[noreturn]] void fail(const JournalEvent& event, const std::string& message) const {
    throw ReportError(fileLabel + ":" + std::to_string(event.line) + ": " + message);
  }

  size_t imageIndex(const JournalEvent& event, size_t landmark, const std::string& path) const {
    const auto it = imageIndices[landmark].find(path);
    if (it == imageIndices[landmark].end())
      fail(event, "image " + quotedExcerpt(path) + " is not listed for landmark " + quotedExcerpt(event.landmark));
    return it->second;
  }

  // A reference, so the caller's string must outlive the replay.
  const std::string& fileLabel;
  std::vector<LandmarkJudgements> landmarks;
  std::map<std::string, size_t> indexOfLandmark;
  std::vector<std::map<std::string, size_t>> imageIndices;
};

}  // namespace

std::vector<LandmarkJudgements> answersFromJournal(const Journal& journal,
                                                   const std::string& fileLabel) {
  JournalReplay replay(journal, fileLabel);
  for (const JournalEvent& event : journal.events) replay.apply(event);
  return std::move(replay).result();
}

// fromJournal is taken by value, filled in place and returned. fileLabels runs parallel to
// fromFiles and needs a label for each entry.
std::vector<LandmarkJudgements> joinJournalAndFiles(
    std::vector<LandmarkJudgements> fromJournal, const std::string& journalLabel,
    const std::vector<LandmarkJudgements>& fromFiles, const std::vector<std::string>& fileLabels) {
  for (size_t f = 0; f < fromFiles.size(); ++f) {
    const LandmarkJudgements& file = fromFiles[f];
    const std::string both = fileLabels[f] + " and " + journalLabel;
    const auto listed =
        std::find_if(fromJournal.begin(), fromJournal.end(),
                     [&](const LandmarkJudgements& landmark) { return landmark.name == file.name; });
    if (listed == fromJournal.end())
      throw ReportError(both + " disagree: the journal does not list landmark " +
                        quotedExcerpt(file.name));
    // The order counts too: the same names in another order are refused, since a row or column
    // number must mean the same image on both sides. A file without image names skips this check.
    if (!file.imageNames.empty() && file.imageNames != listed->imageNames)
      throw ReportError(both + " disagree: the file's header names other images than the "
                               "journal lists for landmark " + quotedExcerpt(file.name));
    for (size_t system = 0; system < file.systems.size(); ++system) {
      // Comes before the name lookup, so a system the file lists without answers may be unknown to
      // the journal.
      if (!file.answers[system]) continue;
      const std::string& name = file.systems[system];
      // The two sides may order their systems differently, so the slot is found by name and not by
      // the file's index.
      const auto slot = std::find(listed->systems.begin(), listed->systems.end(), name);
      if (slot == listed->systems.end())
        throw ReportError(both + " disagree: the file has a block of " + quotedExcerpt(name) +
                          ", which the journal does not judge");
      std::optional<AnswerMatrix>& joined = listed->answers[slot - listed->systems.begin()];
      // With no journal answers for this system there is nothing to compare, and the file's matrix
      // is taken whole.
      if (!joined) {
        joined = file.answers[system];
        continue;
      }
      const AnswerMatrix& written = *file.answers[system];
      for (size_t row = 0; row < written.size(); ++row) {
        for (size_t column = 0; column < written.size(); ++column) {
          Answer& cell = (*joined)[row][column];
          if (cell == Answer::unjudged) cell = written[row][column];
          if (cell == written[row][column]) continue;
          throw ReportError(both + " disagree on " + name + " (" +
                            quotedExcerpt(file.imageNames[row]) + ", " +
                            quotedExcerpt(file.imageNames[column]) + "): the file says " +
                            answerWord(written[row][column]) + ", the journal " +
                            answerWord(cell));
        }
      }
    }
  }
  return fromJournal;
}
