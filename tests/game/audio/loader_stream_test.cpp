// The game's loader and its stream: the RIFF image of an Ogg file, whole and
// streamed decoding, reads, seeks, clones, buffer sharing and failures.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <ostream>

#include "game/audio/KADMLoaderIStream.h"
#include "game/audio/KADMWavBuffer.h"
#include "game/audio/KADirectMusicLoader.h"
#include "tests/game/audio/ogg_fixtures.h"
#include "tests/support/case_names.h"

namespace {

using audio_test::DecodeOgg;
using audio_test::OggTone;
using audio_test::ScratchFolder;
using audio_test::WriteOggTone;

// The top byte is widened before its shift, because a byte of 0x80 or more moved up 24 places
// would not fit the signed int it is promoted to. There is no bounds check, so at + 3 must lie
// inside the vector. The bytes 68 AC 00 00 give 44136.
std::uint32_t Little32(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  return bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16) |
         (std::uint32_t(bytes[at + 3]) << 24);
}

std::uint16_t Little16(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  return std::uint16_t(bytes[at] | (bytes[at + 1] << 8));
}

// The full 64-bit member is set, so negative offsets and offsets beyond 32 bits reach Seek
// unchanged.
LARGE_INTEGER Displacement(std::int64_t value) {
  LARGE_INTEGER displacement;
  displacement.QuadPart = value;
  return displacement;
}

// Every stream opened here uses the one loader. A test may Close a stream, but must leave its
// reference to the destructor.
class LoaderStreamTest : public ::testing::Test {
 protected:
  // Naming the folder after the running test keeps the tests from sharing files.
  LoaderStreamTest()
      : folder(::testing::UnitTest::GetInstance()->current_test_info()->name()) {}

  // The body runs before the members are destroyed, so streams and loader are released before the
  // folder deletes the files they were opened on.
  ~LoaderStreamTest() override {
    for (KADMLoaderIStream* stream : streams) stream->Release();
    loader->Release();
  }

  // EXPECT is used because ASSERT cannot return from a function with a result. After a failed
  // encode the path still comes back, and the test goes on with it.
  std::string MakeOgg(const std::string& name, const OggTone& tone) {
    const std::string path = folder.File(name);
    EXPECT_TRUE(WriteOggTone(path, tone));
    return path;
  }

  // A stream the fixture releases; null when Open failed.
  KADMLoaderIStream* OpenStream(const std::string& path) {
    auto* stream = new KADMLoaderIStream();
    if (FAILED(stream->Open(path.c_str(), loader))) {
      // A stream that failed to open never enters the list, so its only reference has to be given
      // up here.
      stream->Release();
      return nullptr;
    }
    streams.push_back(stream);
    return stream;
  }

  // Makes one Read call and trims the vector to the count reported, so the size tells how much
  // arrived even when the result is a failure.
  static std::vector<std::uint8_t> ReadAll(IStream* stream, std::size_t size, HRESULT* result) {
    std::vector<std::uint8_t> bytes(size);
    // Starting from zero makes the result empty if Read fails without storing a count.
    ULONG read = 0;
    *result = stream->Read(bytes.data(), ULONG(size), &read);
    bytes.resize(read);
    return bytes;
  }

  ScratchFolder folder;
  KADirectMusicLoader* loader = new KADirectMusicLoader();
  std::vector<KADMLoaderIStream*> streams;
};

// One second of mono 16-bit sound at 22050 Hz holds 22050 x 2 = 44100 data bytes. The RIFF size
// leaves out its own 8-byte chunk header: 44 + 44100 - 8 = 44136.
TEST_F(LoaderStreamTest, ImageHeaderDescribesTheDecodedSound) {
  KADMLoaderIStream* stream = OpenStream(MakeOgg("tone.ogg", {1, 22050, 22050, 440}));
  ASSERT_NE(stream, nullptr);
  HRESULT result;
  const std::vector<std::uint8_t> header = ReadAll(stream, 44, &result);
  ASSERT_EQ(result, S_OK);
  EXPECT_EQ(std::memcmp(header.data(), "RIFF", 4), 0);
  EXPECT_EQ(Little32(header, 4), 44136u);
  // Compares the form type at 8 and the format chunk's tag at 12 in one go; the trailing space
  // belongs to the tag.
  EXPECT_EQ(std::memcmp(&header[8], "WAVEfmt ", 8), 0);
  EXPECT_EQ(Little32(header, 16), 16u);
  // Format tag 1 is plain PCM. Below, the byte rate is 22050 frames x 2 bytes and the block size
  // is 1 channel x 2 bytes.
  EXPECT_EQ(Little16(header, 20), 1);
  EXPECT_EQ(Little16(header, 22), 1);
  EXPECT_EQ(Little32(header, 24), 22050u);
  EXPECT_EQ(Little32(header, 28), 44100u);
  EXPECT_EQ(Little16(header, 32), 2);
  EXPECT_EQ(Little16(header, 34), 16);
  EXPECT_EQ(std::memcmp(&header[36], "data", 4), 0);
  EXPECT_EQ(Little32(header, 40), 44100u);
}

struct LengthCase {
  int frames;  // at 8000 Hz
  bool streaming;
};

// GoogleTest finds this by argument lookup and prints the case readably instead of as raw bytes.
void PrintTo(const LengthCase& c, std::ostream* os) { *os << c.frames << " frames"; }

class StreamingThresholdTest : public LoaderStreamTest,
                               public ::testing::WithParamInterface<LengthCase> {};

// Whole or streamed, the image carries exactly what vorbisfile decodes.
TEST_P(StreamingThresholdTest, LongerThanTenSecondsStreams) {
  const std::string path = MakeOgg("long.ogg", {1, 8000, GetParam().frames, 300});
  KADMLoaderIStream* stream = OpenStream(path);
  ASSERT_NE(stream, nullptr);
  // The buffer is looked up while the stream is open, since closing the last stream on a file
  // removes it from the loader.
  KADMWavBuffer* buffer = loader->FindWaveBuffer(path.c_str());
  ASSERT_NE(buffer, nullptr);
  EXPECT_EQ(buffer->streaming, GetParam().streaming);
  // A 44-byte header plus two bytes a frame: 80000 frames make 160044 bytes, 80008 make 160060.
  EXPECT_EQ(buffer->totalSize, 44u + 2u * unsigned(GetParam().frames));
  HRESULT result;
  const std::vector<std::uint8_t> image = ReadAll(stream, buffer->totalSize, &result);
  EXPECT_EQ(result, S_OK);
  // Drops the header, because DecodeOgg returns samples alone.
  const std::vector<std::uint8_t> pcm(image.begin() + 44, image.end());
  EXPECT_EQ(pcm, DecodeOgg(path));
}

// At 8000 Hz, 80000 frames last exactly 10 s and are still decoded whole; 80008 last 10.001 s and
// stream. The limit itself therefore belongs to the whole-file side.
INSTANTIATE_TEST_SUITE_P(Lengths, StreamingThresholdTest,
                         ::testing::Values(LengthCase{80000, false}, LengthCase{80008, true}),
                         test_support::ByPrintedCase());

// The parameter is true for the streamed file, so each seek rule is checked against both ways of
// decoding.
class SeekTest : public LoaderStreamTest, public ::testing::WithParamInterface<bool> {
 protected:
  // Mono 8000 Hz: 10 s whole, 11 s streamed.
  void SetUp() override {
    path = MakeOgg("seek.ogg", {1, 8000, GetParam() ? 88000 : 80000, 500});
    stream = OpenStream(path);
    // A fatal failure in SetUp keeps the test body from running, so the tests can use the stream
    // without checking it again.
    ASSERT_NE(stream, nullptr);
    pcm = DecodeOgg(path);
    // The size of the whole image: 44 + 160000 = 160044 bytes for the whole file, 44 + 176000 =
    // 176044 for the streamed one.
    total = 44 + pcm.size();
  }

  std::string path;
  // Borrowed: the fixture's list holds the reference and releases it.
  KADMLoaderIStream* stream = nullptr;
  std::vector<std::uint8_t> pcm;
  std::size_t total = 0;
};

TEST_P(SeekTest, SeekingIntoTheSamplesReadsTheBytesThere) {
  // The offsets fall, so the later seeks go backwards after a read. 1001 is 957 bytes into the
  // samples, halfway through a 16-bit one; 44 is the first sample; 20 lies in the header, and its
  // 64 bytes run over into the samples.
  for (const std::int64_t offset : {std::int64_t(1001), std::int64_t(44), std::int64_t(20)}) {
    ULARGE_INTEGER landed{};
    ASSERT_EQ(stream->Seek(Displacement(offset), STREAM_SEEK_SET, &landed), S_OK);
    EXPECT_EQ(landed.QuadPart, std::uint64_t(offset));
    HRESULT result;
    const std::vector<std::uint8_t> bytes = ReadAll(stream, 64, &result);
    ASSERT_EQ(result, S_OK) << "offset " << offset << " read " << bytes.size();
    // For offset 20 only the position and the full read are checked, as pcm has no header bytes to
    // compare.
    if (offset >= 44) {
      EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), pcm.begin() + (offset - 44)))
          << "offset " << offset;
    }
  }
}

TEST_P(SeekTest, EndOriginLandsOnTheLastByteAndTheEndItselfIsRefused) {
  ULARGE_INTEGER landed{};
  ASSERT_EQ(stream->Seek(Displacement(0), STREAM_SEEK_END, &landed), S_OK);
  // An end offset of 0 means the last byte, not the place after it: 160043 in the whole file's
  // image.
  EXPECT_EQ(landed.QuadPart, total - 1);
  EXPECT_EQ(stream->Seek(Displacement(std::int64_t(total)), STREAM_SEEK_SET, &landed), E_FAIL);
  EXPECT_EQ(stream->Seek(Displacement(-1), STREAM_SEEK_SET, &landed), E_FAIL);
  // The low 32 bits of 1 << 33 are all zero, so a seek that looked only at them would take this
  // for no movement and succeed.
  EXPECT_EQ(stream->Seek(Displacement(std::int64_t(1) << 33), STREAM_SEEK_CUR, &landed), E_FAIL);
  // Moving by zero reports the current position, which shows that the three refused seeks left it
  // alone.
  ASSERT_EQ(stream->Seek(Displacement(0), STREAM_SEEK_CUR, &landed), S_OK);
  EXPECT_EQ(landed.QuadPart, total - 1);
}

// Ten bytes remain and 100 are asked for. A short read is reported as E_FAIL, so callers must look
// at the count to learn what was delivered.
TEST_P(SeekTest, ReadPastTheEndDeliversTheRestAndFails) {
  ASSERT_EQ(stream->Seek(Displacement(std::int64_t(total) - 10), STREAM_SEEK_SET, nullptr), S_OK);
  HRESULT result;
  const std::vector<std::uint8_t> bytes = ReadAll(stream, 100, &result);
  EXPECT_EQ(result, E_FAIL);
  EXPECT_EQ(bytes.size(), 10u);
}

TEST_P(SeekTest, CloneIsIndependentAndStartsAtTheSamePosition) {
  ASSERT_EQ(stream->Seek(Displacement(500), STREAM_SEEK_SET, nullptr), S_OK);
  IStream* clone = nullptr;
  ASSERT_EQ(stream->Clone(&clone), S_OK);
  HRESULT result;
  // The clone reads first: if the two shared a position, the original would then start at 600
  // instead of 500 and the bytes would differ.
  const std::vector<std::uint8_t> fromClone = ReadAll(clone, 100, &result);
  const std::vector<std::uint8_t> fromOriginal = ReadAll(stream, 100, &result);
  EXPECT_EQ(fromClone, fromOriginal);
  ULARGE_INTEGER at{};
  clone->Seek(Displacement(0), STREAM_SEEK_CUR, &at);
  EXPECT_EQ(at.QuadPart, 600u);
  // The clone is not in the fixture's list, so the test releases it.
  clone->Release();
}

INSTANTIATE_TEST_SUITE_P(WholeAndStreamed, SeekTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Streamed" : "Whole"; });

TEST_F(LoaderStreamTest, StreamsOnOneFileShareItsBufferWhateverTheCase) {
  const std::string path = MakeOgg("share.ogg", {});
  KADMLoaderIStream* first = OpenStream(path);
  // The same file under an upper-case name must lead to the existing buffer, not to a second one.
  KADMLoaderIStream* second = OpenStream(folder.Path() + "/SHARE.OGG");
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  ASSERT_EQ(loader->NumWaveBuffers(), 1);
  EXPECT_EQ(loader->FindWaveBuffer(path.c_str())->refCount, 2u);
  // Each Close gives up one of the two uses; the buffer goes with the last, not the first.
  first->Close();
  EXPECT_EQ(loader->NumWaveBuffers(), 1);
  second->Close();
  EXPECT_EQ(loader->NumWaveBuffers(), 0);
}

TEST_F(LoaderStreamTest, MissingAndCorruptFilesFailCleanly) {
  // The temporary stream closes at the end of the statement, so the text is on disk before Open
  // reads it.
  std::ofstream(folder.File("corrupt.ogg")) << "this is no Ogg stream at all";
  for (const std::string& path : {folder.File("missing.ogg"), folder.File("corrupt.ogg"),
                                  folder.File("missing.wav")}) {
    EXPECT_EQ(OpenStream(path), nullptr) << path;
  }
  // A failed Open must leave no buffer behind in the loader, where a later lookup could find it.
  EXPECT_EQ(loader->NumWaveBuffers(), 0);
}

// No RIFF header is put in front here, so offset 4 is the file's own fifth byte. Six of the ten
// bytes asked for exist, hence E_FAIL beside a usable result.
TEST_F(LoaderStreamTest, PlainFilesAreReadAsTheyAre) {
  std::ofstream(folder.File("plain.wav")) << "0123456789";
  KADMLoaderIStream* stream = OpenStream(folder.File("plain.wav"));
  ASSERT_NE(stream, nullptr);
  ASSERT_EQ(stream->Seek(Displacement(4), STREAM_SEEK_SET, nullptr), S_OK);
  HRESULT result;
  const std::vector<std::uint8_t> bytes = ReadAll(stream, 10, &result);
  EXPECT_EQ(result, E_FAIL);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "456789");
}

TEST_F(LoaderStreamTest, StreamHandsOutItsLoader) {
  KADMLoaderIStream* stream = OpenStream(MakeOgg("loader.ogg", {}));
  ASSERT_NE(stream, nullptr);
  IDirectMusicGetLoader* getLoader = nullptr;
  ASSERT_EQ(stream->QueryInterface(IID_IDirectMusicGetLoader, reinterpret_cast<void**>(&getLoader)),
            S_OK);
  IDirectMusicLoader* owner = nullptr;
  ASSERT_EQ(getLoader->GetLoader(&owner), S_OK);
  EXPECT_EQ(owner, static_cast<IDirectMusicLoader*>(loader));
  // GetLoader hands out a counted reference, returned here; the fixture's own reference is still
  // released at the end.
  owner->Release();
  getLoader->Release();
}

class LoaderObjectTest : public LoaderStreamTest {
 protected:
  void SetUp() override {
    CoInitialize(nullptr);
    // Widens the path byte by byte, which is right for ASCII paths only.
    std::u16string directory(folder.Path().begin(), folder.Path().end());
    ASSERT_EQ(loader->SetSearchDirectory(GUID_DirectMusicAllTypes, directory.data(), FALSE), S_OK);
  }

  // Runs before the fixture's destructor, so segments have to be released in the test body, while
  // COM is still initialised.
  void TearDown() override { CoUninitialize(); }

  // The name is taken by value because the loader's interface wants a writable string; the copy
  // lives until the call returns.
  HRESULT Load(REFGUID objectClass, std::u16string name, IDirectMusicSegment8** segment) {
    return loader->LoadObjectFromFile(objectClass, IID_IDirectMusicSegment8, name.data(),
                                      reinterpret_cast<void**>(segment));
  }
};

TEST_F(LoaderObjectTest, LoadsOggFilesAsSegmentsAndNeverCachesThem) {
  MakeOgg("sound.ogg", {1, 22050, 11025, 440});
  IDirectMusicSegment8* first = nullptr;
  IDirectMusicSegment8* second = nullptr;
  ASSERT_EQ(Load(CLSID_DirectMusicSegment, u"Sound.ogg", &first), S_OK);
  ASSERT_EQ(Load(CLSID_DirectMusicSegment, u"sound.ogg", &second), S_OK);
  // Both segments are still held, so different addresses prove two objects rather than reused
  // memory.
  EXPECT_NE(first, second);
  MUSIC_TIME length = 0;
  first->GetLength(&length);
  // DirectMusic counts 768 ticks to a quarter note, and at its default 120 beats a minute one beat
  // lasts half a second: 11025 / 22050 = 0.5 s.
  EXPECT_EQ(length, 768);  // half a second
  EXPECT_EQ(loader->NumWaveBuffers(), 0);  // the streams are closed again
  first->Release();
  second->Release();
}

TEST_F(LoaderObjectTest, FailuresComeBackAsTheLoadResult) {
  IDirectMusicSegment8* segment = nullptr;
  EXPECT_EQ(Load(CLSID_DirectMusicSegment, u"menuselect.ogg", &segment), E_FAIL);
  // The same absent file gives another result here, so the unsupported class decides before the
  // missing file does.
  EXPECT_EQ(Load(CLSID_DirectMusicStyle, u"menuselect.ogg", &segment), REGDB_E_CLASSNOTREG);
  EXPECT_EQ(Load(CLSID_DirectMusicSegment, std::u16string(300, u'a'), &segment), E_FAIL);
  EXPECT_EQ(segment, nullptr);
}

TEST_F(LoaderObjectTest, JoinedPathsTooLongForTheBufferFail) {
  // The 250-character folder is accepted and the 21-character name is short, yet joined they
  // exceed 260 characters. The 260-character folder below is already refused when it is set.
  std::u16string deep(250, u'd');
  ASSERT_EQ(loader->SetSearchDirectory(GUID_DirectMusicAllTypes, deep.data(), FALSE), S_OK);
  IDirectMusicSegment8* segment = nullptr;
  EXPECT_EQ(Load(CLSID_DirectMusicSegment, u"ridearrowstwinkle.ogg", &segment), E_FAIL);
  std::u16string tooLong(260, u'd');
  EXPECT_EQ(loader->SetSearchDirectory(GUID_DirectMusicAllTypes, tooLong.data(), FALSE), E_FAIL);
}

}  // namespace
