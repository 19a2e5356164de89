/*
 * Writes a session's journal and reads it back: a text file of tab-separated records, one a line.
 * Creation writes a header of version, systems, landmarks, feature size and photographs;
 * judgements and undos follow, each synced before it is reported as recorded. readJournal parses
 * the same form and gives wholeLinesLength, the offset to which continueAfter cuts the file before
 * new records are added. Records, header and repairs all go through append, which keeps length at
 * the end of the last whole record and holds a failed line back for retryFailedRecord.
 */
#include "results/session_journal.h"

#include <fcntl.h>
#include <sys/stat.h>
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

constexpr const char* magicPrefix = "matchjudge journal ";
constexpr int firstVersion = 1;
constexpr int photographsVersion = 2;  // the first with photograph lines
constexpr int systemsVersion = 3;      // the first with a systems line
constexpr int newestVersion = systemsVersion;
constexpr const char* systemsTag = "systems";
constexpr const char* landmarkTag = "landmark";
constexpr const char* photographTag = "photograph";
constexpr std::size_t photographFields = 4;
constexpr const char* judgementTag = "judgement";
constexpr const char* undoTag = "undo";
constexpr const char* featureMegapixelsTag = "feature-megapixels";
constexpr char fieldSeparator = '\t';
// The counts take in the tag: judgement, landmark, system, row image, column image and answer make
// 6; an undo has no answer.
constexpr std::size_t judgementFields = 6;
constexpr std::size_t undoFields = 5;
constexpr mode_t journalMode = 0644;

// Frees a field of raw tabs and line ends, so that a path holding them cannot split its record;
// the backslash is doubled so that LineReader::fields can undo this without ambiguity. A name of
// a, a tab and b is written as a\tb.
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

// Parses one line of a journal and turns what is wrong with it into a JournalError that names path
// and line. It keeps a reference to path, so that string must outlive the reader.
class LineReader {
 public:
  LineReader(const std::string& path, std::size_t line) : path(path), line(line) {}

  [[noreturn]] void fail(const std::string& what) const {
    throw JournalError(path + " line " + std::to_string(line) + ": " + what);
  }

  // Splits at raw tabs and undoes escapeField in the same pass, so an escaped tab stays inside its
  // field. The result starts with one empty field, so fields[0] exists even for an empty line.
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

  void readPhotograph(const std::vector<std::string>& fields, Journal& journal) const {
    if (!journal.events.empty()) fail("a photograph after the first judgement");
    if (fields.size() != photographFields) {
      fail("photograph with " + std::to_string(fields.size()) + " fields instead of " +
           std::to_string(photographFields));
    }
    const std::string& path = fields[1];
    const bool listed = std::any_of(journal.listing.begin(), journal.listing.end(), [&](const auto& landmark) {
      return std::find(landmark.second.begin(), landmark.second.end(), path) != landmark.second.end();
    });
    if (!listed) fail("photograph " + quotedExcerpt(path) + " of no landmark listed before it");
    const std::string& bytes = fields[2];
    // At most 19 digits, since 9999999999999999999 still fits the 64 bits of std::stoull while 20
    // digits may not; the digits-only test also keeps out signs and spaces, which stoull would
    // accept.
    if (bytes.empty() || bytes.size() > 19 || bytes.find_first_not_of("0123456789") != std::string::npos) {
      fail("a photograph's size that is no number of bytes: " + quotedExcerpt(bytes));
    }
    if (fields[3].empty()) fail("a photograph without its content hash");
    if (!journal.photographs.emplace(path, PhotographIdentity{std::stoull(bytes), fields[3]}).second) {
      fail("photograph " + quotedExcerpt(path) + " given twice");
    }
  }

  // Adds the record of line (not the first) to journal.
  void read(const std::string& text, Journal& journal) const {
    const std::vector<std::string> fields = this->fields(text);
    const std::string& tag = fields[0];
    // A tag newer than the journal's version falls through to the unknown record: a photograph
    // line in a version 1 journal is refused.
    if (tag == photographTag && journal.version >= photographsVersion) {
      readPhotograph(fields, journal);
    } else if (tag == systemsTag && journal.version >= systemsVersion) {
      if (!journal.systems.empty() || !journal.listing.empty()) fail("a systems line after the first record");
      if (fields.size() < 2) fail("a systems line without systems");
      journal.systems.assign(fields.begin() + 1, fields.end());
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
      // strtod also reads "inf" and "nan", and nan would pass the test for <= 0, hence isfinite;
      // *end catches text after the number, as in "2.5x".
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

bool Journal::identifiesPhotographs() const { return version >= photographsVersion; }

namespace {

// The version that the first line names.
int versionOf(const std::string& line, const LineReader& reader) {
  // A line that does not begin with the prefix leaves number empty and is refused. Nine digits at
  // most keep std::stoi from overflowing: 999999999 is below 2147483647.
  const std::string prefix = magicPrefix;
  const std::string number = line.compare(0, prefix.size(), prefix) == 0 ? line.substr(prefix.size()) : "";
  if (number.empty() || number.size() > 9 || number.find_first_not_of("0123456789") != std::string::npos) {
    reader.fail("not a matchjudge journal: it begins " + quotedExcerpt(line));
  }
  const int version = std::stoi(number);
  if (version < firstVersion) reader.fail("not a matchjudge journal: it begins " + quotedExcerpt(line));
  if (version > newestVersion) {
    reader.fail("a journal of version " + number + ", written by a later matchjudge: this one reads versions " +
                std::to_string(firstVersion) + " to " + std::to_string(newestVersion));
  }
  return version;
}

}  // namespace

// Reads the first line as the version and each later one as a record. After the first line, a bad
// line that has its line end throws, while a bad last line without one only sets tornLastLine, and
// wholeLinesLength stops before it.
Journal readJournal(const std::string& path) {
  std::string content;
  std::string error;
  if (!readRegularFile(path, content, error)) throw JournalError(error);
  const std::string_view text = withoutByteOrderMark(content);
  if (text.empty()) throw JournalError(path + " is empty");

  Journal journal;
  std::size_t start = 0;
  for (std::size_t lineNumber = 1; start < text.size(); ++lineNumber) {
    const std::size_t lineEnd = text.find('\n', start);
    const bool ended = lineEnd != std::string::npos;
    const std::size_t end = ended ? lineEnd : text.size();
    std::string line(text.substr(start, end - start));
    // escapeField escapes a carriage return inside a field, so a raw one at the end belongs to the
    // line end.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    start = ended ? end + 1 : end;
    const LineReader reader(path, lineNumber);
    if (lineNumber == 1) {
      journal.version = versionOf(line, reader);
    } else if (ended) {
      reader.read(line, journal);
    } else {
      // The last line lacks its line end: whole when it reads as a complete
      // answer or undo, torn otherwise.
      Journal extended = journal;
      // The copy takes the trial, so a line that fails halfway leaves journal untouched. Landmark,
      // systems, photograph and feature size lines add no event and so count as torn here, even if
      // they parse.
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
    // An offset in the file, not in text: content.size() - text.size() adds back what was taken
    // off the front, so 3 bytes left out and a start of 120 give 123.
    journal.wholeLinesLength = content.size() - text.size() + start;
  }
  if (journal.wholeLinesLength == 0) throw JournalError(path + " line 1: not a matchjudge journal");
  return journal;
}

// Writes the header in an order that LineReader::read accepts: systems before any landmark,
// landmarks before their photographs, all of it before a judgement. O_EXCL refuses an existing
// path, so an earlier journal is not written over. When the lock or the header fails, the new file
// is removed again.
std::unique_ptr<SessionJournal> SessionJournal::create(const std::string& path, const JournalListing& listing,
                                                       const PhotographIdentities& photographs, std::string& error,
                                                       double featureMegapixels,
                                                       const std::vector<std::string>& namedSystems) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC, journalMode);
  if (fd < 0) {
    error = "cannot create " + path + ": " + std::strerror(errno);
    return nullptr;
  }
  std::unique_ptr<SessionJournal> journal(new SessionJournal(fd, path));
  // The version is the lowest that covers the lines written: 3 with a systems line, else 2.
  std::string header = magicPrefix + std::to_string(namedSystems.empty() ? photographsVersion : systemsVersion) + '\n';
  if (!namedSystems.empty()) {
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
  for (const auto& [image, identity] : photographs) {
    header += recordLine({photographTag, image, std::to_string(identity.bytes), identity.contentHash});
  }
  if (!lockExclusively(fd, path, error) || !journal->append(header)) {
    if (error.empty()) error = journal->failure();
    ::unlink(path.c_str());
    return nullptr;
  }
  syncFolderOf(path);
  return journal;
}

// Locks before measuring, so that no other session that takes the lock can change the size
// meanwhile. O_RDWR is needed by the pread in continueAfter.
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

// Closing the descriptor also gives up the flock taken on it.
SessionJournal::~SessionJournal() { ::close(fd); }

std::string SessionJournal::goneNotice() const {
  return "the journal " + path + " is gone: its results folder was deleted or moved while the session ran";
}

// Writes to a deleted or moved file still succeed, so the open file is compared with what path
// names now: it must have a link left, and the same device and inode.
bool SessionJournal::isInPlace() const {
  struct stat written {};
  struct stat named {};
  return ::fstat(fd, &written) == 0 && written.st_nlink > 0 && ::stat(path.c_str(), &named) == 0 &&
         named.st_dev == written.st_dev && named.st_ino == written.st_ino;
}

// Cuts the file to its whole lines and makes sure that the last one is ended. For wholeLinesLength
// 120 the byte at offset 119 is read; if it is no line end, one is appended and length becomes
// 121. With 0 nothing is read or added.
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
  // Taken out first, since append refuses every line while a failed one is held; if this try fails
  // too, append stores the line again.
  const std::string line = std::move(failedLine);
  failedLine.clear();
  return line.empty() || record(line);
}

bool SessionJournal::record(const std::string& line) {
  if (append(line)) return true;
  std::cerr << "matchjudge: " << failureText << std::endl;
  return false;
}

// Succeeds only when the line is synced and the file is still in place. The first line that fails
// is held in failedLine, and later lines are refused until it has been retried; those are not
// stored here, and record reports the earlier failure for them.
bool SessionJournal::append(const std::string& line) {
  if (hasFailedRecord()) return false;  // records stay in order
  const int writeError = gone ? 0 : writeAllAndSync(fd, line);
  if (writeError == 0 && !gone && isInPlace()) {
    // length counts whole records only: at 500, a line of 30 bytes that stops after 12 leaves 512
    // in the file, and the cut below goes back to 500.
    length += line.size();
    return true;
  }
  failedLine = line;
  if (writeError == 0) {
    gone = true;
    failureText = goneNotice();
    return false;
  }
  // Whatever reached the file of this line goes again, so that the next
  // record starts on a line of its own.
  const int cutError = ::ftruncate(fd, static_cast<off_t>(length)) == 0 ? 0 : errno;
  failureText = "cannot write the journal " + path + ": " + std::strerror(writeError);
  if (cutError != 0) failureText += std::string(", nor cut it back: ") + std::strerror(cutError);
  return false;
}
