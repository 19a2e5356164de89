#pragma once

#include <string>

// Writing that survives a crash or a power cut: what these report as done
// is on the disk (see also writeAllAndSync in regular_file.h).

// Makes a new or renamed entry of path's folder durable: a new file is
// only found after a power cut once its folder's entry is on disk too.
void syncFolderOf(const std::string& path);

// Creates the folder that path lies in when it is missing, with its entry
// on the disk; false with error naming the folder and why.
bool makeFolderOf(const std::string& path, std::string& error);

// Puts exactly text at path, by what path is:
// - nothing, or a regular file the user may write: a copy of a name of its
//   own is written beside it, synced and renamed over it, so that path
//   always holds either the old text or the new; a file's permissions stay;
// - a symbolic link: the same for the file it leads to, which stays where
//   it is (a dangling link gets its target created);
// - a named pipe, a character device (a terminal, the null device) or a
//   descriptor of the process (/dev/stdout, /dev/fd/N): written directly,
//   never replaced;
// - a read-only file, a folder, a socket or a block device (a disk): left
//   alone, and refused.
// False, with error naming path and why, on failure; no copy is left.
bool replaceFileDurably(const std::string& path, const std::string& text, std::string& error);
