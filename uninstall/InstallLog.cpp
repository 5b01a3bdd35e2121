#include "uninstall/InstallLog.h"

#include <cstring>
#include <memory>
#include <vector>

#include "engine/files/KHuffman.h"

namespace {

constexpr int kGrowBy = 10;
constexpr int kFirstEntryItem = 2;
constexpr std::uint32_t kMinimumGroups = 3;
constexpr std::uint32_t kMinimumApplicationEntries = 3;
// Room for some 60 000 entries of full-length paths: far beyond any
// installation, and a bound on what a hostile log can make the decoder take.
constexpr std::uint64_t kLargestDecodedLog = 16u << 20;

enum Group : std::uint32_t { kApplicationGroup = 0, kFolderGroup = 1, kFileGroup = 2 };
enum ApplicationEntry : std::uint32_t { kTitleEntry = 0, kPathEntry = 1, kExtraEntry = 2 };

std::uint32_t LittleEndianWord(const char* bytes) {
  const auto* b = reinterpret_cast<const unsigned char*>(bytes);
  return static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
         static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24;
}

// The entry's text up to its first zero byte, never beyond its size, in a
// buffer of its own: an entry without a terminator cannot be read past.
char* BoundedCopy(const KHuffmanDataItem& item) {
  const std::size_t size = item.data == nullptr || item.byteSize < 0 ? 0 : static_cast<std::size_t>(item.byteSize);
  const void* zero = size == 0 ? nullptr : std::memchr(item.data, 0, size);
  const std::size_t length = zero == nullptr ? size : static_cast<std::size_t>(static_cast<const char*>(zero) - item.data);
  char* copy = new char[length + 1];
  if (length > 0) std::memcpy(copy, item.data, length);
  copy[length] = '\0';
  return copy;
}

// The title and the path: an empty text is none.
char* TextOrNone(const KHuffmanDataItem& item) {
  char* text = BoundedCopy(item);
  if (text[0] != '\0') return text;
  delete[] text;
  return nullptr;
}

KTVectorP<char*>* NewStringList() { return new KTVectorP<char*>(kGrowBy, DefaultDeleteArray, VectorSortNone); }

int CompareFolderDepthOfItems(void* a, void* b) {
  return CompareFolderDepth(static_cast<const char*>(a), static_cast<const char*>(b));
}

}  // namespace

// The decoded items of one stream; every buffer is freed when it goes, the
// model keeps copies only.
class InstallLog::ItemReader {
 public:
  explicit ItemReader(FILE* file) : decoder_(KHuffmanBlockSize1) {
    decoder_.UseFile(file);
    decoder_.LimitDecodedBytes(kLargestDecodedLog);
  }
  ~ItemReader() { decoder_.FreeAllDataItems(); }

  ItemReader(const ItemReader&) = delete;
  ItemReader& operator=(const ItemReader&) = delete;

  bool Decode() { return decoder_.DecodeData(); }
  int Count() const { return decoder_.GetNumDataItems(); }
  const KHuffmanDataItem& Item(int index) const { return *decoder_.GetDataItem(index); }

  // The version word of item 0, or nothing for an item of another size.
  bool ReadVersion(std::uint32_t& version) const {
    const KHuffmanDataItem& item = Item(0);
    if (item.byteSize != 4) return false;
    version = LittleEndianWord(item.data);
    return true;
  }

  // The group sizes of item 1, when they are well formed and account for
  // every item after the first two.
  bool ReadGroupSizes(std::vector<std::uint32_t>& sizes) const {
    const KHuffmanDataItem& item = Item(1);
    if (item.byteSize % 4 != 0 || item.byteSize / 4 < static_cast<int>(kMinimumGroups)) return false;
    std::uint64_t sum = 0;
    for (int offset = 0; offset < item.byteSize; offset += 4) {
      sizes.push_back(LittleEndianWord(item.data + offset));
      sum += sizes.back();
    }
    return sizes[kApplicationGroup] >= kMinimumApplicationEntries &&
           sum == static_cast<std::uint64_t>(Count() - kFirstEntryItem);
  }

 private:
  KHuffman decoder_;
};

InstallLog::InstallLog(const char* title) : folders_(NewStringList()), files_(NewStringList()) {
  folders_->RegisterSortFunc(KTVectorP<char*>::SortFunc(&CompareFolderDepthOfItems));
  if (title != nullptr) title_ = DuplicateString(title);
}

InstallLog::~InstallLog() {
  delete[] applicationPath_;
  delete[] title_;
  delete folders_;
  delete files_;
}

void InstallLog::Clear() {
  delete[] title_;
  delete[] applicationPath_;
  title_ = nullptr;
  applicationPath_ = nullptr;
  extraValue_ = 0;
  folders_->Clear();
  files_->Clear();
}

bool InstallLog::Load(FILE* file) {
  Clear();
  ItemReader reader(file);
  if (!reader.Decode() || reader.Count() < kFirstEntryItem) return false;
  if (!reader.ReadVersion(formatVersion_) || (formatVersion_ >> 16) == 0) return false;
  return TakeItems(reader);
}

bool InstallLog::TakeItems(ItemReader& reader) {
  std::vector<std::uint32_t> groupSizes;
  if (!reader.ReadGroupSizes(groupSizes)) return false;
  int index = kFirstEntryItem;
  for (std::uint32_t group = 0; group < groupSizes.size(); ++group) {
    for (std::uint32_t entry = 0; entry < groupSizes[group]; ++entry) {
      const KHuffmanDataItem& item = reader.Item(index++);
      if (group == kFolderGroup) {
        folders_->Add(BoundedCopy(item));
      } else if (group == kFileGroup) {
        files_->Add(BoundedCopy(item));
      } else if (group == kApplicationGroup && entry == kTitleEntry) {
        title_ = TextOrNone(item);
      } else if (group == kApplicationGroup && entry == kPathEntry) {
        applicationPath_ = TextOrNone(item);
      } else if (group == kApplicationGroup && entry == kExtraEntry && item.byteSize >= 4) {
        extraValue_ = LittleEndianWord(item.data);
      }
    }
  }
  return true;
}

char* DuplicateString(const char* text) {
  const std::size_t length = std::strlen(text);
  if (length == 0) return nullptr;
  char* copy = new char[length + 1];
  std::memcpy(copy, text, length + 1);
  return copy;
}

int CompareFolderDepth(const char* a, const char* b) {
  auto backslashes = [](const char* path) {
    int count = 0;
    for (; *path != '\0'; ++path) count += *path == '\\';
    return count;
  };
  const int depthA = backslashes(a);
  const int depthB = backslashes(b);
  return depthA < depthB ? -1 : (depthA > depthB ? 1 : 0);
}
