#include "results/session_journal.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string_view>

#include "results/file_lock.h"
#include "results/durable_file.h"
#include "results/regular_file.h"
#include "results/text_excerpt.h"

namespace {

// Version 1 judges the four built-in systems; version 2 names its systems.
constexpr const char* magicLine = "matchjudge journal 1";
constexpr const char* namedSystemsMagicLine = "matchjudge journal 2";
constexpr const char* systemsTag = "systems";
constexpr const char* landmarkTag = "landmark";
constexpr const char* judgementTag = "judgement";
constexpr const char* undoTag = "undo";
constexpr const char* featureMegapixelsTag = "feature-megapixels";
constexpr char fieldSeparator = '\t';
constexpr std::size_t judgementFields = 6;
constexpr std::size_t undoFields = 5;
constexpr mode_t journalMode = 0644;

std::string escapeField(const std::string& field) {
  std::string escaped;
  escaped.reserve(field.size());
  for (char c : field) {
    switch (c) {
      case '\\': escaped += "\\\\"; break;
      case '\t': escaped += "\\t"; break;
      case '\n': escaped += "\\n"; break;
      case '\r': escaped += "\\r"; break;
      default: escaped += c;
    }
  }
  return escaped;
}

std::string recordLine(const std::vector<std::string>& fields) {
  std::string line;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) line += fieldSeparator;
    line += escapeField(fields[i]);
  }
  return line + '\n';
}

class LineReader {
 public:
  // namesSystems: the journal is of version 2.
  LineReader(const std::string& path, std::size_t line, bool namesSystems)
      : path(path), line(line), namesSystems(namesSystems) {}

  [[noreturn]] void fail(const std::string& what) const {
    throw JournalError(path + " line " + std::to_string(line) + ": " + what);
  }

  std::vector<std::string> fields(const std::string& text) const {
    std::vector<std::string> result(1);
    for (std::size_t i = 0; i < text.size(); ++i) {
      const char c = text[i];
      if (c == fieldSeparator) {
        result.emplace_back();
      } else if (c == '\\') {
        if (++i == text.size()) fail("a backslash ends the line");
        switch (text[i]) {
          case '\\': result.back() += '\\'; break;
          case 't': result.back() += '\t'; break;
          case 'n': result.back() += '\n'; break;
          case 'r': result.back() += '\r'; break;
          default: fail("unknown escape " + quotedExcerpt(std::string("\\") + text[i]));
        }
      } else {
        result.back() += c;
      }
    }
    return result;
  }

  // Adds the record of line (not the first) to journal.
  void read(const std::string& text, Journal& journal) const {
    const std::vector<std::string> fields = this->fields(text);
    const std::string& tag = fields[0];
    const bool systemsNamed = !journal.systems.empty();
    if (tag == systemsTag) {
      if (!namesSystems) fail("a systems record in a journal of version 1, which judges the four built-in systems");
      if (systemsNamed || !journal.listing.empty()) fail("a systems record after the first record");
      if (fields.size() < 2) fail("a systems record without systems");
      journal.systems.assign(fields.begin() + 1, fields.end());
    } else if (namesSystems && !systemsNamed) {
      fail("a journal of version 2 must name its systems before anything else");
    } else if (tag == landmarkTag) {
      if (!journal.events.empty()) fail("a landmark listed after the first judgement");
      if (fields.size() < 3) fail("a landmark without images");
      if (!journal.listing.emplace(fields[1], std::vector<std::string>(fields.begin() + 2, fields.end())).second) {
        fail("landmark " + quotedExcerpt(fields[1]) + " listed twice");
      }
    } else if (tag == featureMegapixelsTag) {
      if (!journal.events.empty()) fail("the feature size given after the first judgement");
      if (journal.featureMegapixels > 0) fail("the feature size given twice");
      if (fields.size() != 2) fail("the feature size with " + std::to_string(fields.size()) + " fields instead of 2");
      char* end = nullptr;
      const double megapixels = std::strtod(fields[1].c_str(), &end);
      if (fields[1].empty() || *end != '\0' || !std::isfinite(megapixels) || megapixels <= 0) {
        fail("a feature size that is no number of megapixels above 0: " + quotedExcerpt(fields[1]));
      }
      journal.featureMegapixels = megapixels;
    } else if (tag == judgementTag || tag == undoTag) {
      JournalEvent event;
      event.isUndo = tag == undoTag;
      const std::size_t expected = event.isUndo ? undoFields : judgementFields;
      if (fields.size() != expected) {
        fail(tag + " with " + std::to_string(fields.size()) + " fields instead of " + std::to_string(expected));
      }
      event.landmark = fields[1];
      event.system = fields[2];
      event.rowImage = fields[3];
      event.columnImage = fields[4];
      if (!event.isUndo) {
        if (fields[5] != "1" && fields[5] != "0") fail("an answer other than 1 or 0: " + quotedExcerpt(fields[5]));
        event.isMatch = fields[5] == "1";
      }
      event.line = line;
      journal.events.push_back(event);
    } else {
      fail("unknown record " + quotedExcerpt(tag));
    }
  }

 private:
  const std::string& path;
  std::size_t line;
  bool namesSystems;
};

// Whether event names a landmark and images that the listing holds: a last
// line without its line end is taken as whole only then, since a path cut
// short still reads as a field.
bool namesListedImages(const JournalEvent& event, const JournalListing& listing) {
  const auto landmark = listing.find(event.landmark);
  if (landmark == listing.end()) return false;
  const std::vector<std::string>& images = landmark->second;
  const auto listed = [&](const std::string& image) {
    return std::find(images.begin(), images.end(), image) != images.end();
  };
  return listed(event.rowImage) && listed(event.columnImage);
}


}  // namespace

Journal readJournal(const std::string& path) {
  std::string content;
  std::string error;
  if (!readRegularFile(path, content, error)) throw JournalError(error);
  const std::string_view text = withoutByteOrderMark(content);
  if (text.empty()) throw JournalError(path + " is empty");

  Journal journal;
  bool namesSystems = false;
  std::size_t start = 0;
  for (std::size_t lineNumber = 1; start < text.size(); ++lineNumber) {
    const std::size_t lineEnd = text.find('\n', start);
    const bool ended = lineEnd != std::string::npos;
    const std::size_t end = ended ? lineEnd : text.size();
    std::string line(text.substr(start, end - start));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    start = ended ? end + 1 : end;
    const LineReader reader(path, lineNumber, namesSystems);
    if (lineNumber == 1) {
      namesSystems = line == namedSystemsMagicLine;
      if (line != magicLine && !namesSystems) reader.fail("not a matchjudge journal: it begins " + quotedExcerpt(line));
    } else if (ended) {
      reader.read(line, journal);
    } else {
      // The last line lacks its line end: whole when it reads as a complete
      // answer or undo, torn otherwise.
      Journal extended = journal;
      try {
        reader.read(line, extended);
      } catch (const JournalError&) {
      }
      if (extended.events.size() == journal.events.size() ||
          !namesListedImages(extended.events.back(), journal.listing)) {
        journal.tornLastLine = true;
        break;
      }
      journal = std::move(extended);
    }
    journal.wholeLinesLength = content.size() - text.size() + start;
  }
  if (namesSystems && journal.systems.empty()) throw JournalError(path + ": a journal of version 2 without its systems record");
  if (journal.wholeLinesLength == 0) throw JournalError(path + " line 1: not a matchjudge journal");
  return journal;
}

std::unique_ptr<SessionJournal> SessionJournal::create(const std::string& path, const JournalListing& listing,
                                                       std::string& error, double featureMegapixels,
                                                       const std::vector<std::string>& namedSystems) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC, journalMode);
  if (fd < 0) {
    error = "cannot create " + path + ": " + std::strerror(errno);
    return nullptr;
  }
  std::unique_ptr<SessionJournal> journal(new SessionJournal(fd, path));
  std::string header;
  if (namedSystems.empty()) {
    header = std::string(magicLine) + '\n';
  } else {
    header = std::string(namedSystemsMagicLine) + '\n';
    std::vector<std::string> fields = {systemsTag};
    fields.insert(fields.end(), namedSystems.begin(), namedSystems.end());
    header += recordLine(fields);
  }
  for (const auto& [landmark, images] : listing) {
    std::vector<std::string> fields = {landmarkTag, landmark};
    fields.insert(fields.end(), images.begin(), images.end());
    header += recordLine(fields);
  }
  if (featureMegapixels > 0) {
    std::ostringstream megapixels;
    megapixels.precision(17);  // read back as the very number given
    megapixels << featureMegapixels;
    header += recordLine({featureMegapixelsTag, megapixels.str()});
  }
  if (!lockExclusively(fd, path, error) || !journal->append(header)) {
    if (error.empty()) error = journal->failure();
    ::unlink(path.c_str());
    return nullptr;
  }
  syncFolderOf(path);
  return journal;
}

std::unique_ptr<SessionJournal> SessionJournal::take(const std::string& path, std::string& error) {
  const int fd = openRegularFile(path, O_RDWR | O_APPEND, error);
  if (fd < 0) return nullptr;
  std::unique_ptr<SessionJournal> journal(new SessionJournal(fd, path));
  if (!lockExclusively(fd, path, error)) return nullptr;
  const off_t size = ::lseek(fd, 0, SEEK_END);
  journal->length = size > 0 ? static_cast<std::size_t>(size) : 0;
  return journal;
}

std::unique_ptr<SessionJournal> SessionJournal::reopen(const std::string& path, std::size_t wholeLinesLength,
                                                       std::string& error) {
  std::unique_ptr<SessionJournal> journal = take(path, error);
  if (!journal || !journal->continueAfter(wholeLinesLength, error)) return nullptr;
  return journal;
}

SessionJournal::~SessionJournal() { ::close(fd); }

bool SessionJournal::continueAfter(std::size_t wholeLinesLength, std::string& error) {
  char last = '\n';
  if (::ftruncate(fd, static_cast<off_t>(wholeLinesLength)) != 0 ||
      (wholeLinesLength > 0 && ::pread(fd, &last, 1, static_cast<off_t>(wholeLinesLength - 1)) != 1)) {
    error = "cannot continue " + path + ": " + std::strerror(errno);
    return false;
  }
  length = wholeLinesLength;
  if (last != '\n' && !append("\n")) {
    error = failure();
    return false;
  }
  return true;
}

bool SessionJournal::recordJudgement(const std::string& landmark, const std::string& system,
                                     const std::string& rowImage, const std::string& columnImage, bool isMatch) {
  return record(recordLine({judgementTag, landmark, system, rowImage, columnImage, isMatch ? "1" : "0"}));
}

bool SessionJournal::recordUndo(const std::string& landmark, const std::string& system, const std::string& rowImage,
                                const std::string& columnImage) {
  return record(recordLine({undoTag, landmark, system, rowImage, columnImage}));
}

bool SessionJournal::retryFailedRecord() {
  const std::string line = std::move(failedLine);
  failedLine.clear();
  return line.empty() || record(line);
}

bool SessionJournal::record(const std::string& line) {
  if (append(line)) return true;
  std::cerr << "matchjudge: " << failureText << std::endl;
  return false;
}

bool SessionJournal::append(const std::string& line) {
  if (hasFailedRecord()) return false;  // records stay in order
  const int writeError = writeAllAndSync(fd, line);
  if (writeError == 0) {
    length += line.size();
    return true;
  }
  // Whatever reached the file of this line goes again, so that the next
  // record starts on a line of its own.
  const int cutError = ::ftruncate(fd, static_cast<off_t>(length)) == 0 ? 0 : errno;
  failedLine = line;
  failureText = "cannot write the journal " + path + ": " + std::strerror(writeError);
  if (cutError != 0) failureText += std::string(", nor cut it back: ") + std::strerror(cutError);
  return false;
}
