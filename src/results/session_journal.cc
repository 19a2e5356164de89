#include "results/session_journal.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

namespace {

constexpr const char* magicLine = "matchjudge journal 1";
constexpr const char* landmarkTag = "landmark";
constexpr const char* judgementTag = "judgement";
constexpr const char* undoTag = "undo";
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
  LineReader(const std::string& path, std::size_t line) : path(path), line(line) {}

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
          default: fail(std::string("unknown escape \\") + text[i]);
        }
      } else {
        result.back() += c;
      }
    }
    return result;
  }

 private:
  const std::string& path;
  std::size_t line;
};

// A new file survives a power cut only once its folder's entry is on disk too.
void syncFolderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

Journal readJournal(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw JournalError("cannot read " + path);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

  Journal journal;
  std::size_t start = 0;
  for (std::size_t lineNumber = 1; start < text.size(); ++lineNumber) {
    const std::size_t end = text.find('\n', start);
    if (end == std::string::npos) {
      journal.tornLastLine = true;
      break;
    }
    const std::string line = text.substr(start, end - start);
    start = end + 1;
    const LineReader reader(path, lineNumber);
    if (lineNumber == 1) {
      if (line != magicLine) reader.fail("not a matchjudge journal");
      journal.wholeLinesLength = start;
      continue;
    }
    const std::vector<std::string> fields = reader.fields(line);
    const std::string& tag = fields[0];
    if (tag == landmarkTag) {
      if (!journal.events.empty()) reader.fail("a landmark listed after the first judgement");
      if (fields.size() < 3) reader.fail("a landmark without images");
      if (!journal.listing.emplace(fields[1], std::vector<std::string>(fields.begin() + 2, fields.end())).second) {
        reader.fail("landmark " + fields[1] + " listed twice");
      }
    } else if (tag == judgementTag || tag == undoTag) {
      JournalEvent event;
      event.isUndo = tag == undoTag;
      const std::size_t expected = event.isUndo ? undoFields : judgementFields;
      if (fields.size() != expected) {
        reader.fail(tag + " with " + std::to_string(fields.size()) + " fields instead of " + std::to_string(expected));
      }
      event.landmark = fields[1];
      event.system = fields[2];
      event.rowImage = fields[3];
      event.columnImage = fields[4];
      if (!event.isUndo) {
        if (fields[5] != "1" && fields[5] != "0") reader.fail("an answer other than 1 or 0: " + fields[5]);
        event.isMatch = fields[5] == "1";
      }
      event.line = lineNumber;
      journal.events.push_back(event);
    } else {
      reader.fail("unknown record " + tag);
    }
    journal.wholeLinesLength = start;
  }
  if (journal.wholeLinesLength == 0 && !journal.tornLastLine) throw JournalError(path + " is empty");
  if (journal.wholeLinesLength == 0) throw JournalError(path + " line 1: not a matchjudge journal");
  return journal;
}

std::unique_ptr<SessionJournal> SessionJournal::create(const std::string& path, const JournalListing& listing,
                                                       std::string& error) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC, journalMode);
  if (fd < 0) {
    error = "cannot create " + path + ": " + std::strerror(errno);
    return nullptr;
  }
  std::unique_ptr<SessionJournal> journal(new SessionJournal(fd, path));
  std::string header = std::string(magicLine) + '\n';
  for (const auto& [landmark, images] : listing) {
    std::vector<std::string> fields = {landmarkTag, landmark};
    fields.insert(fields.end(), images.begin(), images.end());
    header += recordLine(fields);
  }
  journal->append(header);
  syncFolderOf(path);
  return journal;
}

std::unique_ptr<SessionJournal> SessionJournal::reopen(const std::string& path, std::size_t wholeLinesLength,
                                                       std::string& error) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  if (fd < 0 || ::ftruncate(fd, static_cast<off_t>(wholeLinesLength)) != 0) {
    error = "cannot continue " + path + ": " + std::strerror(errno);
    if (fd >= 0) ::close(fd);
    return nullptr;
  }
  return std::unique_ptr<SessionJournal>(new SessionJournal(fd, path));
}

SessionJournal::~SessionJournal() { ::close(fd); }

void SessionJournal::recordJudgement(const std::string& landmark, const std::string& system,
                                     const std::string& rowImage, const std::string& columnImage, bool isMatch) {
  append(recordLine({judgementTag, landmark, system, rowImage, columnImage, isMatch ? "1" : "0"}));
}

void SessionJournal::recordUndo(const std::string& landmark, const std::string& system, const std::string& rowImage,
                                const std::string& columnImage) {
  append(recordLine({undoTag, landmark, system, rowImage, columnImage}));
}

void SessionJournal::append(const std::string& line) {
  std::size_t written = 0;
  while (written < line.size()) {
    const ssize_t n = ::write(fd, line.data() + written, line.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    written += static_cast<std::size_t>(n);
  }
  if ((written < line.size() || ::fsync(fd) != 0) && !failureReported) {
    failureReported = true;
    std::cerr << "matchjudge: cannot write the journal " << path << " (" << std::strerror(errno)
              << "); answers from now on reach the results files only at the end of each system" << std::endl;
  }
}
