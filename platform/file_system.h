// File access for the whole system. The game, engine and uninstaller name
// their files the Windows way ("Data\TileSets\StageA.KGT") and rely on a file
// system that ignores case; every file operation goes through here so those
// names find the files that exist on a case-sensitive Linux disk.
//
// Mapping rules, shared by all calls:
// - '\' and '/' both separate components; repeated separators count as one.
// - A leading '/' keeps the path absolute. A leading '\' (the drive root on
//   Windows) is the root of the game, that is the current directory.
// - "." and ".." pass through unchanged.
// - Every other component is matched against the existing entries without
//   regard to ASCII case. The exact spelling wins when it exists; otherwise
//   the first match in byte order. Folders along the way only match folders.
// - When writing, a last component that matches nothing keeps the spelling
//   given, and one that matches an entry reuses that entry, so no second file
//   differing only in case appears. Folders are never created implicitly.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace platform {

// The Linux path for a Windows-style name, or an empty string when it names
// nothing: for reading, every component must exist; for writing, every folder
// must exist and the last component may be new.
std::string ResolvePath(const char* windowsPath, bool forWriting);

// fopen through the mapping. A mode holding 'w', 'a' or '+' counts as writing.
// Returns null with errno set when the file cannot be opened.
FILE* OpenFile(const char* windowsPath, const char* mode);

// Removes a file; folders are refused, as on Windows.
bool RemoveFile(const char* windowsPath);

// Renames a file or folder. Like Windows, fails when the destination already
// exists rather than replacing it; unlike Windows, existing in another case
// counts, so a rename that only changes the case is refused.
bool RenameFile(const char* fromWindowsPath, const char* toWindowsPath);

// Puts the file `from` in the place of `to` in one step, as rename(2) does: a
// reader sees either the old or the new file, never a part. `to` may exist (in
// any case, and is then the entry replaced) or be new; `from` must be a file
// and `to` must not be a folder.
bool ReplaceFile(const char* fromWindowsPath, const char* toWindowsPath);

// True for an existing entry that is not a folder.
bool FileExists(const char* windowsPath);
bool DirectoryExists(const char* windowsPath);

// Creates one folder; fails when its parent is missing or it already exists
// in any case.
bool MakeDirectory(const char* windowsPath);

// Removes an empty folder.
bool RemoveDirectory(const char* windowsPath);

// The entry names of a folder without "." and "..", sorted in byte order.
bool ListDirectory(const char* windowsPath, std::vector<std::string>& names);

}  // namespace platform
