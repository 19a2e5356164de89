/*
 * Captures nest per thread: each remembers the stream it replaced and restores it, so they must
 * end in reverse order.
 */
#include "features/feature_console.h"

#include <iostream>

namespace {

thread_local std::ostream* console = nullptr;

}  // namespace

std::ostream& featureConsole() { return console ? *console : std::cout; }

ConsoleCapture::ConsoleCapture() : previous(console) { console = &buffer; }

ConsoleCapture::~ConsoleCapture() { console = previous; }
