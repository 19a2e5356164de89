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

// The copy beside path that replaceFileDurably writes first.
std::string replacementCopyOf(const std::string& path);

// Replaces the file at path by one holding exactly text: a copy beside it
// is written, synced and renamed over it, so that path always holds either
// the old text or the new. False, with error naming path, on failure; the
// copy is removed then.
bool replaceFileDurably(const std::string& path, const std::string& text, std::string& error);
