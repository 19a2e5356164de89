#pragma once

#include <string>

// Takes an exclusive flock on the open file fd at once, without waiting;
// false when another process holds one, with error naming path and, as
// /proc/locks shows it, that process.
bool lockExclusively(int fd, const std::string& path, std::string& error);
