// What the window shows, and the keys it takes, while the journal cannot be
// written (the disk is full, say): nothing more is answered until the line
// that failed is on the disk, since an answer outside the journal could be
// lost.
#include <iostream>

#include "evaluation/evaluator.h"

namespace {

constexpr int retryKey = 't';
constexpr int enterKeys[] = {'\r', '\n'};
constexpr int quitKey = 'q';

// The failure and what to do, over the picture of the pair.
std::string notice(const SessionJournal& journal) {
  if (journal.isGone()) return "No answer is taken any more.\n" + journal.failure() + "\nPress q to quit.";
  return "No answer is taken: the journal cannot be written.\n" + journal.failure() +
         "\nMake room, then press t (or Enter) to try again; q to quit.";
}

bool isRetryKey(int key) {
  return key == retryKey || key == enterKeys[0] || key == enterKeys[1];
}

}  // namespace

bool Evaluator::waitForJournal() {
  while (settings.journal->hasFailedRecord()) {
    if (settings.journal->isGone()) {
      std::cerr << "matchjudge: no answer is taken any more: press q in the window to quit" << std::endl;
    } else {
      std::cerr << "matchjudge: no answer is taken until the journal can be written: press t (or Enter) in the "
                   "window to try again, q to quit"
                << std::endl;
    }
    display.setOverlay(notice(*settings.journal));
    int key = 0;
    while (!isRetryKey(key)) {
      key = display.waitForKey();
      if (key == quitKey || key == PictureDisplay::windowClosed) return false;
    }
    if (settings.journal->retryFailedRecord()) std::cerr << "matchjudge: the journal is written again" << std::endl;
  }
  display.setOverlay("");
  return true;
}
