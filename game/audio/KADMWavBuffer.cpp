// The shared wave image.
#include "game/audio/KADMWavBuffer.h"

#include <cstring>
#include <new>

// Allocates the whole image, or just the header when streaming, without throwing, so the creator
// must check data for null.
KADMWavBuffer::KADMWavBuffer(const char* bufferName, unsigned int header, unsigned int total,
                             bool isStreaming)
    : data(new (std::nothrow) BYTE[isStreaming ? header : total]),
      headerSize(header),
      totalSize(total),
      streaming(isStreaming) {
  std::strncpy(name, bufferName, sizeof name - 1);
  name[sizeof name - 1] = '\0';
}
