#pragma once

#include <string>
#include <string_view>

// Files of a results folder are opened only when they are regular files:
// a folder in their place cannot be read as text, and a named pipe would
// block the opening, and the session with it, until someone writes to it.

// A descriptor of the regular file at path opened with flags (those of
// open(2); O_CLOEXEC is added), or -1 with error saying why, naming path.
int openRegularFile(const std::string& path, int flags, std::string& error);

// The whole content of the regular file at path into text; false with error
// saying why, naming path.
bool readRegularFile(const std::string& path, std::string& text, std::string& error);

// Writes all of text to fd and waits until it is on the disk; 0, or the
// errno of the first failure (ENOSPC when the file system takes no more).
int writeAllAndSync(int fd, std::string_view text);
