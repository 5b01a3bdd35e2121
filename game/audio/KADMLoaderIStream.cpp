// Opening, reading and seeking plain files and the Ogg Vorbis wave image.
#include "game/audio/KADMLoaderIStream.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

#include "game/audio/KADMWavBuffer.h"
#include "game/audio/KADirectMusicLoader.h"
#include "platform/file_system.h"
#include "platform/text_case.h"

namespace {

// Open picks one of two modes by the path's extension, and Read and Seek follow it. A plain path
// goes through stdio, while an .ogg path becomes a 44-byte header followed by PCM, with position
// counting bytes of that image. The image is looked up in the loader by path and created there
// when absent. Short sounds are decoded whole into it, whereas for long ones it holds just the
// header and each stream keeps its own decoder. In that case position, the decoder's place and
// carry must stay in step. Close gives everything back, and Open calls it first.
constexpr int kDecodePiece = 1024;
constexpr double kStreamingMilliseconds = 10000.0;
// Keeps every position of an image within a signed 32-bit value, the range SeekWaveImage accepts
// for displacements.
constexpr std::int64_t kLargestImage = std::numeric_limits<std::int32_t>::max();

// The dot must come after the last separator, so "music.ogg/theme" counts as a plain file.
bool HasOggExtension(const char* path) {
  const char* dot = std::strrchr(path, '.');
  const char* separator = std::max(std::strrchr(path, '\\'), std::strrchr(path, '/'));
  return dot != nullptr && dot > separator && platform::CompareIgnoringCase(dot, ".ogg") == 0;
}

// Writes the low byte first whatever the host's byte order: 300 (0x12C) becomes 2C 01 00 00.
void Put32(BYTE* at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = BYTE(value >> (8 * i));
}

void Put16(BYTE* at, std::uint16_t value) {
  at[0] = BYTE(value);
  at[1] = BYTE(value >> 8);
}

// Sizes and rates follow from 16-bit samples. One second of stereo at 44100 Hz has 176400 PCM
// bytes, so the RIFF size is 176436 (the image less its first 8 bytes), the byte rate 176400 and
// the block size 4.
void WriteWaveHeader(BYTE* header, int channels, long rate, std::uint32_t pcmBytes) {
  std::memcpy(header, "RIFF", 4);
  Put32(header + 4, 36 + pcmBytes);
  std::memcpy(header + 8, "WAVEfmt ", 8);
  Put32(header + 16, 16);
  Put16(header + 20, 1);
  Put16(header + 22, std::uint16_t(channels));
  Put32(header + 24, std::uint32_t(rate));
  Put32(header + 28, std::uint32_t(channels * rate * 2));
  Put16(header + 32, std::uint16_t(channels * 2));
  Put16(header + 34, 16);
  std::memcpy(header + 36, "data", 4);
  Put32(header + 40, pcmBytes);
}

// Asks ov_read for little-endian, 16-bit, signed samples, matching the header. The result is the
// byte count, 0 at the end or a negative error, and it may be less than asked for, so callers that
// need more must loop.
long DecodeInto(OggVorbis_File* decoder, BYTE* destination, unsigned int byteCount) {
  int bitstream = 0;
  return ov_read(decoder, reinterpret_cast<char*>(destination), int(byteCount), 0, 2, 1,
                 &bitstream);
}

}  // namespace

KADMLoaderIStream::KADMLoaderIStream() = default;

KADMLoaderIStream::~KADMLoaderIStream() { Close(); }

// Both bases derive from IUnknown. Answering IID_IUnknown through the IStream side each time keeps
// one identity pointer for the object.
HRESULT KADMLoaderIStream::QueryInterface(REFIID interfaceId, void** object) {
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  if (interfaceId == IID_IUnknown || interfaceId == IID_ISequentialStream ||
      interfaceId == IID_IStream) {
    *object = static_cast<IStream*>(this);
  } else if (interfaceId == IID_IDirectMusicGetLoader) {
    *object = static_cast<IDirectMusicGetLoader*>(this);
  } else {
    return E_NOINTERFACE;
  }
  AddRef();
  return S_OK;
}

ULONG KADMLoaderIStream::AddRef() { return ULONG(++refCount); }

ULONG KADMLoaderIStream::Release() {
  // The count is kept in a local because no member may be touched after the delete. It starts at
  // 1, so the creator already owns a reference.
  const LONG left = --refCount;
  if (left <= 0) {
    delete this;
    return 0;
  }
  return ULONG(left);
}

// The caller receives its own reference and must release it. A closed stream yields null together
// with S_OK.
HRESULT KADMLoaderIStream::GetLoader(IDirectMusicLoader** owner) {
  if (owner == nullptr) return E_POINTER;
  *owner = loader;
  if (loader != nullptr) loader->AddRef();
  return S_OK;
}

// A failed Open can leave the loader, decoder or buffer attached; the next Close, at the latest
// the destructor's, gives them back.
HRESULT KADMLoaderIStream::Open(const char* filePath, KADirectMusicLoader* owner) {
  Close();
  if (filePath == nullptr || owner == nullptr || std::strlen(filePath) >= sizeof path) {
    return E_FAIL;
  }
  loader = owner;
  // Held until Close, since the wave buffer is released through the loader.
  loader->AddRef();
  std::strcpy(path, filePath);
  if (!HasOggExtension(path)) {
    file = platform::OpenFile(path, "rb");
    return file != nullptr ? S_OK : E_FAIL;
  }
  position = 0;
  waveBuffer = loader->FindWaveBuffer(path);
  if (waveBuffer != nullptr) {
    // FindWaveBuffer adds no reference, so this stream counts itself here. A buffer made by
    // BuildWaveBuffer starts at 1, which is already this stream's share.
    ++waveBuffer->refCount;
    // A fully decoded image is served from memory and needs no decoder.
    if (!waveBuffer->streaming) return S_OK;
  }
  if (!OpenDecoder()) return E_FAIL;
  if (waveBuffer == nullptr && !BuildWaveBuffer()) return E_FAIL;
  return S_OK;
}

// The decoder owns the file once ov_open has taken it.
bool KADMLoaderIStream::OpenDecoder() {
  decoder = new (std::nothrow) OggVorbis_File();
  if (decoder == nullptr) return false;
  FILE* oggFile = platform::OpenFile(path, "rb");
  if (oggFile == nullptr) return false;
  if (ov_open(oggFile, decoder, nullptr, 0) < 0) {
    // When ov_open fails it has not taken the file, so it is closed here.
    std::fclose(oggFile);
    return false;
  }
  // Set only after ov_open succeeds, so that Close calls ov_clear just for a decoder that was
  // really opened.
  decoderOpen = true;
  decoderInfo = ov_info(decoder, -1);
  if (decoderInfo == nullptr || decoderInfo->channels <= 0) return false;
  // A frame is one 16-bit sample for each channel: 4 bytes for stereo, 12 for six channels.
  frameBytes = unsigned(decoderInfo->channels) * 2;
  // MoveDecoderTo decodes a frame into a buffer the size of carry, so larger frames are refused.
  // 512 bytes allow 256 channels.
  return frameBytes <= sizeof carry;
}

// Header values come from the file: a size that cannot be described in the
// image, or no channels or rate, is refused.
bool KADMLoaderIStream::BuildWaveBuffer() {
  const ogg_int64_t frames = ov_pcm_total(decoder, -1);
  if (frames < 0 || decoderInfo->channels <= 0 || decoderInfo->rate <= 0) return false;
  // Worked out in 64 bits so that the size check below sees the true value before it is narrowed
  // to unsigned.
  const std::int64_t pcmBytes = std::int64_t(decoderInfo->channels) * frames * 2;
  if (pcmBytes > kLargestImage - kWaveHeaderSize) return false;
  const double milliseconds = double(frames) / (double(decoderInfo->rate) / 1000.0);
  // The limit itself still counts as short: 480000 frames at 48000 Hz give exactly 10000.0 and are
  // decoded whole, one more frame makes the sound streaming.
  const bool streaming = milliseconds > kStreamingMilliseconds;
  waveBuffer = loader->CreateWaveBuffer(path, kWaveHeaderSize,
                                        kWaveHeaderSize + unsigned(pcmBytes), streaming);
  if (waveBuffer == nullptr) return false;
  WriteWaveHeader(waveBuffer->data.get(), decoderInfo->channels, decoderInfo->rate,
                  std::uint32_t(pcmBytes));
  // The decoder stays open at the first sample, ready for ReadWaveImage.
  if (streaming) return true;
  return DecodeWhole();
}

// Fills the image behind its header piece by piece, then drops the decoder, because later reads
// copy from memory. If it fails, the buffer stays attached until Close releases it.
bool KADMLoaderIStream::DecodeWhole() {
  unsigned int filled = waveBuffer->headerSize;
  while (filled < waveBuffer->totalSize) {
    const long decoded =
        DecodeInto(decoder, waveBuffer->data.get() + filled, waveBuffer->totalSize - filled);
    if (decoded < 0) return false;
    if (decoded == 0) break;
    filled += unsigned(decoded);
  }
  ov_clear(decoder);
  delete decoder;
  decoder = nullptr;
  decoderOpen = false;
  return true;
}

// The order matters: the buffer goes back through the loader, so the loader is released after it,
// and that release may destroy the loader. Pointers are nulled as they are given up, so calling
// this twice is harmless. ov_clear also closes the .ogg file.
void KADMLoaderIStream::Close() {
  if (loader != nullptr && waveBuffer != nullptr) loader->ReleaseWaveBuffer(waveBuffer);
  waveBuffer = nullptr;
  if (decoder != nullptr) {
    if (decoderOpen) ov_clear(decoder);
    delete decoder;
    decoder = nullptr;
  }
  decoderOpen = false;
  decoderInfo = nullptr;
  if (loader != nullptr) loader->Release();
  loader = nullptr;
  if (file != nullptr) std::fclose(file);
  file = nullptr;
  path[0] = '\0';
  position = 0;
  carryBytes = 0;
}

HRESULT KADMLoaderIStream::Read(void* destination, ULONG byteCount, ULONG* bytesRead) {
  ULONG local = 0;
  // Lets the helpers store the count without testing the pointer.
  if (bytesRead == nullptr) bytesRead = &local;
  *bytesRead = 0;
  if (file != nullptr) return ReadPlainFile(destination, byteCount, bytesRead);
  if (waveBuffer == nullptr || destination == nullptr) return E_FAIL;
  return ReadWaveImage(static_cast<BYTE*>(destination), byteCount, bytesRead);
}

HRESULT KADMLoaderIStream::ReadPlainFile(void* destination, ULONG byteCount, ULONG* bytesRead) {
  if (destination == nullptr) return E_FAIL;
  *bytesRead = ULONG(std::fread(destination, 1, byteCount, file));
  return *bytesRead == byteCount ? S_OK : E_FAIL;
}

// Serves the bytes in image order: header, then carry, then freshly decoded samples. A read of 50
// bytes at position 40 takes 4 from the header and 46 from what follows.
HRESULT KADMLoaderIStream::ReadWaveImage(BYTE* destination, ULONG byteCount, ULONG* bytesRead) {
  // position never exceeds totalSize, so the subtraction cannot wrap, and a read at the end gets a
  // count of 0.
  const unsigned int count = std::min<unsigned int>(byteCount, waveBuffer->totalSize - position);
  if (!waveBuffer->streaming) {
    std::memcpy(destination, waveBuffer->data.get() + position, count);
    position += count;
    *bytesRead = count;
    return count == byteCount ? S_OK : E_FAIL;
  }
  unsigned int done = 0;
  if (position < waveBuffer->headerSize) {
    const unsigned int header = std::min(count, waveBuffer->headerSize - position);
    std::memcpy(destination, waveBuffer->data.get() + position, header);
    position += header;
    done += header;
  }
  // Carried bytes lie just before the decoder's place, so they must go out before anything new is
  // decoded.
  const unsigned int carried = std::min(carryBytes, count - done);
  std::memcpy(destination + done, carry, carried);
  // The ranges may overlap, hence memmove.
  std::memmove(carry, carry + carried, carryBytes - carried);
  carryBytes -= carried;
  position += carried;
  done += carried;
  // Whole frames are asked for; what the caller does not want yet is carried.
  const unsigned int largestAsk = kDecodePiece - kDecodePiece % frameBytes;
  BYTE piece[kDecodePiece];
  // Reaching this loop with bytes still wanted means carry is empty, so it can be refilled below
  // without losing data.
  while (done < count && decoderOpen) {
    const unsigned int wanted = count - done;
    // Rounds up to whole frames. For stereo, 10 wanted bytes become 12; if all 12 arrive, 10 are
    // delivered and 2 go to carry.
    const unsigned int wholeFrames = (wanted + frameBytes - 1) / frameBytes * frameBytes;
    // The cap is itself a multiple of the frame size: with 12-byte frames it is 1020, not 1024.
    const long decoded = DecodeInto(decoder, piece, std::min(largestAsk, wholeFrames));
    if (decoded < 0) {
      *bytesRead = done;
      return E_FAIL;
    }
    if (decoded == 0) break;
    const unsigned int used = std::min(unsigned(decoded), wanted);
    std::memcpy(destination + done, piece, used);
    // Leftovers appear only when the request has been met, so the loop then ends, and they are
    // always shorter than one frame.
    carryBytes = unsigned(decoded) - used;
    std::memcpy(carry, piece + used, carryBytes);
    position += used;
    done += used;
  }
  *bytesRead = done;
  return done == byteCount ? S_OK : E_FAIL;
}

HRESULT KADMLoaderIStream::Seek(LARGE_INTEGER displacement, DWORD origin,
                                ULARGE_INTEGER* newPosition) {
  if (file != nullptr) return SeekPlainFile(displacement, origin, newPosition);
  return SeekWaveImage(displacement, origin, newPosition);
}

HRESULT KADMLoaderIStream::SeekPlainFile(LARGE_INTEGER displacement, DWORD origin,
                                         ULARGE_INTEGER* newPosition) {
  static constexpr int kWhence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
  // origin indexes the table above, whose order matches STREAM_SEEK_SET, CUR and END as 0, 1 and
  // 2.
  if (origin > STREAM_SEEK_END) return E_FAIL;
  if (fseeko(file, off_t(displacement.QuadPart), kWhence[origin]) != 0) return E_FAIL;
  if (newPosition != nullptr) newPosition->QuadPart = std::uint64_t(ftello(file));
  return S_OK;
}

// Computes the target in 64 bits, so neither a negative result nor a large sum can wrap before the
// range check.
HRESULT KADMLoaderIStream::SeekWaveImage(LARGE_INTEGER displacement, DWORD origin,
                                         ULARGE_INTEGER* newPosition) {
  if (waveBuffer == nullptr) return E_FAIL;
  const std::int64_t offset = displacement.QuadPart;
  if (offset < std::numeric_limits<std::int32_t>::min() ||
      offset > std::numeric_limits<std::int32_t>::max()) {
    return E_FAIL;
  }
  std::int64_t target = 0;
  switch (origin) {
    case STREAM_SEEK_SET:
      target = offset;
      break;
    case STREAM_SEEK_CUR:
      target = std::int64_t(position) + offset;
      break;
    case STREAM_SEEK_END:
      // With a totalSize of 176444 and a displacement of 0 the target is 176443.
      target = std::int64_t(waveBuffer->totalSize) - 1 + offset;
      break;
    default:
      return E_FAIL;
  }
  if (target < 0 || target >= std::int64_t(waveBuffer->totalSize)) return E_FAIL;
  // The decoder moves before position is stored. If that fails, position still names the old place
  // and the decoder is sent back there.
  if (waveBuffer->streaming && decoderOpen && !MoveDecoderTo(unsigned(target))) {
    carryBytes = 0;
    MoveDecoderTo(position);
    return E_FAIL;
  }
  position = unsigned(target);
  if (newPosition != nullptr) newPosition->QuadPart = position;
  return S_OK;
}

// The decoder yields whole frames only: a position inside a frame decodes
// that frame and keeps its bytes from the position on for the next read.
bool KADMLoaderIStream::MoveDecoderTo(unsigned int newPosition) {
  // Carried bytes belong to the old place.
  carryBytes = 0;
  // Read supplies the rest of the header first, so the decoder waits at the first sample for any
  // target up to there.
  if (newPosition <= waveBuffer->headerSize) return ov_pcm_seek(decoder, 0) == 0;
  const unsigned int pcmOffset = newPosition - waveBuffer->headerSize;
  // ov_pcm_seek counts frames, not bytes. For stereo, position 51 is PCM offset 7: frame 1 with 3
  // bytes to skip, leaving 1 byte in carry.
  if (ov_pcm_seek(decoder, pcmOffset / frameBytes) != 0) return false;
  const unsigned int skip = pcmOffset % frameBytes;
  if (skip == 0) return true;
  BYTE frame[sizeof carry];
  if (DecodeInto(decoder, frame, frameBytes) != long(frameBytes)) return false;
  carryBytes = frameBytes - skip;
  std::memcpy(carry, frame + skip, carryBytes);
  return true;
}

// The copy opens the path again, so it has its own file or decoder and moves independently, while
// an .ogg image is shared through the loader. Cloning a stream that is not open gives one that is
// not open.
HRESULT KADMLoaderIStream::Clone(IStream** clone) {
  if (clone == nullptr) return E_POINTER;
  *clone = nullptr;
  auto* copy = new (std::nothrow) KADMLoaderIStream();
  if (copy == nullptr) return E_OUTOFMEMORY;
  if (file != nullptr || waveBuffer != nullptr) {
    ULARGE_INTEGER here{};
    LARGE_INTEGER none{};
    // A zero displacement from the current position is used to learn where this stream stands.
    HRESULT result = Seek(none, STREAM_SEEK_CUR, &here);
    if (SUCCEEDED(result)) result = copy->Open(path, loader);
    LARGE_INTEGER there{};
    there.QuadPart = std::int64_t(here.QuadPart);
    if (SUCCEEDED(result)) result = copy->Seek(there, STREAM_SEEK_SET, nullptr);
    if (FAILED(result)) {
      // Drops the copy's only reference, which destroys it and closes whatever it had opened.
      copy->Release();
      return result;
    }
  }
  *clone = copy;
  return S_OK;
}

// The stream is read-only. This and the methods below refuse the call and leave their output
// arguments untouched.
HRESULT KADMLoaderIStream::Write(const void*, ULONG, ULONG*) { return E_NOTIMPL; }
HRESULT KADMLoaderIStream::SetSize(ULARGE_INTEGER) { return E_NOTIMPL; }
HRESULT KADMLoaderIStream::CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*, ULARGE_INTEGER*) {
  return E_NOTIMPL;
}
HRESULT KADMLoaderIStream::Commit(DWORD) { return E_NOTIMPL; }
HRESULT KADMLoaderIStream::Revert() { return E_NOTIMPL; }
HRESULT KADMLoaderIStream::LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) { return E_NOTIMPL; }
HRESULT KADMLoaderIStream::UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) {
  return E_NOTIMPL;
}
HRESULT KADMLoaderIStream::Stat(STATSTG*, DWORD) { return E_NOTIMPL; }
