// The uninstaller's model of "install.log": the application's title, the
// program folder, and the folders and files to remove, read from one Huffman
// stream of data items.
#pragma once

#include <cstdint>
#include <cstdio>

#include "engine/templates/KTVectorP.h"

class InstallLog {
 public:
  // A given title is copied with DuplicateString.
  explicit InstallLog(const char* title);
  ~InstallLog();

  InstallLog(const InstallLog&) = delete;
  InstallLog& operator=(const InstallLog&) = delete;

  // Reads the log from a file opened with mode "rb"; neither opens nor closes
  // it. A refused log leaves the model empty.
  bool Load(FILE* file);

  char* GetAppPath() const { return applicationPath_; }
  char* GetTitle() const { return title_; }
  int GetNumFolders() const { return folders_->NumItems(); }
  int GetNumFiles() const { return files_->NumItems(); }
  // Null for an index outside 0 to count - 1.
  char* GetFolder(int index) const { return folders_->Get(index); }
  char* GetFile(int index) const { return files_->Get(index); }

  std::uint32_t GetFormatVersion() const { return formatVersion_; }
  std::uint32_t GetExtraValue() const { return extraValue_; }

 private:
  class ItemReader;

  void Clear();
  bool TakeItems(ItemReader& reader);

  char* applicationPath_ = nullptr;
  char* title_ = nullptr;
  std::uint32_t extraValue_ = 0;
  KTVectorP<char*>* folders_;
  KTVectorP<char*>* files_;
  std::uint32_t formatVersion_ = 0;
};

// A new copy of a non-empty string (length + 1 bytes, freed with delete[]);
// null for an empty one.
char* DuplicateString(const char* text);

// Orders two paths by how many backslashes each holds: -1, 0 or 1.
int CompareFolderDepth(const char* a, const char* b);
