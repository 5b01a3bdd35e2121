/*
 * Turns the high-score records into a version word followed by one Huffman stream, and back. Pack
 * and Unpack convert between the records and fixed byte images, and RegisterImages hands those
 * images to the coder as its source when writing or its target when reading. The image order, the
 * segment sizes and the field order within an entry are the format, so both directions must change
 * together. A reader checks the version, decodes into the images and copies to the caller's
 * records last.
 */
#include "game/shell/HighScoresFile.h"

#include <array>

#include "engine/files/KHuffman.h"

namespace {

constexpr std::uint32_t kEntrySegment = 7;
constexpr std::uint32_t kCourseRecordsSegment = 32;
constexpr std::uint32_t kFlagsSegment = 1;
constexpr int kEntryCount = kDifficultyCount * kTablePlaces;

using EntryImage = std::array<std::uint8_t, kEntryImageSize>;

// The decoder's buffers: nothing reaches the records before the whole
// stream decoded.
struct FileImages {
  std::array<EntryImage, kEntryCount> entries{};
  std::array<std::uint8_t, kCourseRecordsImageSize> courses{};
  std::array<std::uint8_t, 4> flags{};
};

// 30 entries of 28 bytes, 384 bytes of course records and 4 of flags: 1228 in all. It must equal
// the sum of what RegisterImages registers.
constexpr std::uint64_t kDecodedBytes = sizeof(EntryImage) * kEntryCount + kCourseRecordsImageSize + 4;

void PutWord(std::uint8_t* at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::uint32_t GetWord(const std::uint8_t* at) {
  std::uint32_t value = 0;
  for (int i = 0; i < 4; ++i) value |= static_cast<std::uint32_t>(at[i]) << (8 * i);
  return value;
}

// Bytes 0 to 2 hold the initials and byte 3 stays zero, so the six words begin at offset 4 and end
// at 28.
EntryImage PackEntry(const KHighScoreEntry& entry) {
  EntryImage image{};
  for (int i = 0; i < 3; ++i) image[i] = static_cast<std::uint8_t>(entry.initials[i]);
  const std::uint32_t numbers[] = {entry.bones, entry.time, entry.day, entry.month, entry.year, entry.route};
  for (int k = 0; k < 6; ++k) PutWord(image.data() + 4 + 4 * k, numbers[k]);
  return image;
}

KHighScoreEntry UnpackEntry(const EntryImage& image) {
  KHighScoreEntry entry;
  for (int i = 0; i < 3; ++i) {
    const char c = static_cast<char>(image[i]);
    entry.initials[i] = IsInitialsCharacter(c) ? c : ' ';
  }
  // Same order as the numbers in PackEntry; a field moved in one list only would read back as
  // another.
  std::uint32_t* numbers[] = {&entry.bones, &entry.time, &entry.day, &entry.month, &entry.year, &entry.route};
  for (int k = 0; k < 6; ++k) *numbers[k] = GetWord(image.data() + 4 + 4 * k);
  return entry;
}

FileImages Pack(const HighScoreRecords& records) {
  FileImages images;
  // Entries run table by table: n = 17 is place 7 of difficulty 1.
  for (int n = 0; n < kEntryCount; ++n) images.entries[n] = PackEntry(records.tables[n / kTablePlaces][n % kTablePlaces]);
  for (int d = 0; d < kDifficultyCount; ++d) {
    for (int n = 0; n < kCourseRecordCount; ++n) {
      // Each record takes eight bytes, time first: difficulty 1, course 2 starts at (16 + 2) * 8 =
      // 144.
      std::uint8_t* at = images.courses.data() + (d * kCourseRecordCount + n) * 8;
      PutWord(at, records.courses[d][n].time);
      PutWord(at + 4, records.courses[d][n].bones);
    }
  }
  // Normal alone gives 0x00000100, stored as the bytes 0, 1, 0, 0.
  PutWord(images.flags.data(), (records.completed[0] ? 1u << 16 : 0u) | (records.completed[1] ? 1u << 8 : 0u) |
                                   (records.completed[2] ? 1u : 0u));
  return images;
}

void Unpack(const FileImages& images, HighScoreRecords& records) {
  for (int n = 0; n < kEntryCount; ++n) records.tables[n / kTablePlaces][n % kTablePlaces] = UnpackEntry(images.entries[n]);
  for (int d = 0; d < kDifficultyCount; ++d) {
    for (int n = 0; n < kCourseRecordCount; ++n) {
      const std::uint8_t* at = images.courses.data() + (d * kCourseRecordCount + n) * 8;
      records.courses[d][n] = CourseRecord{GetWord(at), GetWord(at + 4)};
    }
  }
  // Easy in the third byte, Normal in the second, Hard in the first.
  for (int d = 0; d < kDifficultyCount; ++d) records.completed[d] = images.flags[2 - d] != 0;
}

void RegisterImages(KHuffman& coder, FileImages& images) {
  for (EntryImage& image : images.entries) {
    coder.UseData(reinterpret_cast<char*>(image.data()), static_cast<int>(image.size()), kEntrySegment);
  }
  coder.UseData(reinterpret_cast<char*>(images.courses.data()), static_cast<int>(images.courses.size()),
                kCourseRecordsSegment);
  coder.UseData(reinterpret_cast<char*>(images.flags.data()), static_cast<int>(images.flags.size()), kFlagsSegment);
}

}  // namespace

bool IsInitialsCharacter(char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' '; }

bool WriteHighScoreFile(FILE* file, const HighScoreRecords& records) {
  std::uint8_t version[4];
  PutWord(version, kHighScoreVersion);
  if (std::fwrite(version, 1, sizeof version, file) != sizeof version) return false;
  FileImages images = Pack(records);
  KHuffman coder(KHuffmanBlockSize4);
  coder.UseFile(file);
  RegisterImages(coder, images);
  return coder.EncodeData();
}

bool ReadHighScoreFile(FILE* file, HighScoreRecords& records) {
  std::uint8_t version[4];
  // A short read fails before GetWord looks at the bytes, so a partly filled word is never
  // compared.
  if (std::fread(version, 1, sizeof version, file) != sizeof version || GetWord(version) != kHighScoreVersion) {
    return false;
  }
  FileImages images;
  KHuffman coder(KHuffmanBlockSize4);
  coder.UseFile(file);
  coder.LimitDecodedBytes(kDecodedBytes);
  RegisterImages(coder, images);
  if (!coder.DecodeData()) return false;
  Unpack(images, records);
  return true;
}
