// A decoded (or, for long sounds, only described) Ogg Vorbis file as the RIFF
// WAVE image the loader's streams present, shared by every stream on it.
#pragma once

#include <memory>

#include "platform/directmusic/wide_text.h"
#include "platform/win_types.h"

inline constexpr unsigned int kWaveHeaderSize = 44;

struct KADMWavBuffer {
  // Holds headerSize bytes when streaming, else totalSize.
  KADMWavBuffer(const char* bufferName, unsigned int header, unsigned int total, bool isStreaming);

  unsigned int refCount = 1;
  char name[MAX_PATH];
  std::unique_ptr<BYTE[]> data;
  unsigned int headerSize;
  unsigned int totalSize;
  bool streaming;
};
