// The music and sound-effect interfaces the game plays through: a
// performance that mixes wave segments onto stereo audio paths, segment
// states that identify each playing, performance messages (volume curves in,
// segment notifications out), a fixed-tempo music clock, and the loader
// interfaces through which segments read their data.
//
// Objects are made with CoCreateInstance: CLSID_DirectMusicPerformance and
// CLSID_DirectMusicSegment are registered. The other class ids exist for the
// loader's sake and are not registered.
//
// Behaviour the callers rely on:
// - InitAudio opens the sound device; without one (or under SDL's dummy
//   driver) the performance mixes into a null output whose time follows the
//   platform clock, so nothing else changes.
// - Segments load a RIFF WAVE image of 16-bit PCM, any channel count (the
//   first two are heard) and rate (resampled), decoded whole into memory.
// - Music time runs at 1536 ticks per second (768 per quarter note at 120
//   beats per minute), reference time in 100 ns units, both from the frames
//   mixed.
// - StopEx(state, 0, 0) stops at once; with a time, when the music time
//   reaches it. Either way a SEGABORT notification follows; a segment that
//   ends after its last repeat posts SEGEND. The message holds a reference on
//   the segment state until FreePMsg.
// - Loudness: a path's volume in millibels is an amplitude of 10^(mB/2000)
//   (-9600 and below is silence); its channel volume (controller 7, 0..127,
//   127 at creation) an amplitude of (cc/127)^2; the master volume like the
//   path volume. The three multiply.
#pragma once

#include <cstdint>

#include "platform/com.h"
#include "platform/directmusic/com_stream.h"
#include "platform/directmusic/wide_text.h"

using REFERENCE_TIME = std::int64_t;  // 100 ns units
using MUSIC_TIME = std::int32_t;      // ticks
using REFGUID = const GUID&;

// Named in signatures only; the performance makes neither.
class IDirectMusic;
class IDirectSound;
struct DMUS_AUDIOPARAMS;

class IDirectMusicGraph;
class IDirectMusicSegment;
class IDirectMusicSegmentState;
class IDirectMusicAudioPath;
class IDirectMusicObject;
class IDirectMusicLoader;

inline constexpr DWORD DMUS_AUDIOF_ALL = 0x3F;
inline constexpr DWORD DMUS_APATH_DYNAMIC_STEREO = 8;
inline constexpr DWORD DMUS_SEGF_SECONDARY = 0x80;
inline constexpr DWORD DMUS_SEG_REPEAT_INFINITE = 0xFFFFFFFF;
inline constexpr DWORD DMUS_PATH_AUDIOPATH_GRAPH = 0x2000;
inline constexpr DWORD DMUS_PCHANNEL_BROADCAST_AUDIOPATH = 0xFFFFFFFE;

inline constexpr DWORD DMUS_NOTIFICATION_SEGSTART = 0;
inline constexpr DWORD DMUS_NOTIFICATION_SEGEND = 1;
inline constexpr DWORD DMUS_NOTIFICATION_SEGABORT = 4;

inline constexpr DWORD DMUS_PMSGF_REFTIME = 0x01;
inline constexpr DWORD DMUS_PMSGF_MUSICTIME = 0x02;
inline constexpr DWORD DMUS_PMSGF_LOCKTOREFTIME = 0x40;
inline constexpr DWORD DMUS_PMSGT_CURVE = 5;
inline constexpr DWORD DMUS_PMSGT_NOTIFICATION = 10;

inline constexpr BYTE DMUS_CURVET_CCCURVE = 4;
inline constexpr BYTE DMUS_CURVES_LINEAR = 0;
inline constexpr BYTE DMUS_CURVES_INSTANT = 1;
inline constexpr BYTE DMUS_CURVES_SINE = 4;
inline constexpr BYTE DMUS_CURVE_START_FROM_CURRENT = 2;
inline constexpr BYTE MIDI_CC_VOLUME = 7;

inline constexpr LONG DMUS_VOLUME_MIN = -9600;

// The fields every performance message starts with.
struct DMUS_PMSG {
  DWORD dwSize;
  REFERENCE_TIME rtTime;
  MUSIC_TIME mtTime;
  DWORD dwFlags;
  DWORD dwPChannel;
  DWORD dwVirtualTrackID;
  IDirectMusicGraph* pGraph;  // the path it was stamped for; a reference
  DWORD dwType;
  DWORD dwVoiceID;
  DWORD dwGroupID;
  IUnknown* punkUser;  // a reference, released by FreePMsg
};

struct DMUS_CURVE_PMSG : DMUS_PMSG {
  MUSIC_TIME mtDuration;  // milliseconds under DMUS_PMSGF_LOCKTOREFTIME
  MUSIC_TIME mtOriginalStart;
  MUSIC_TIME mtResetDuration;
  short nStartValue;
  short nEndValue;
  short nResetValue;
  WORD wMeasure;
  short nOffset;
  BYTE bBeat;
  BYTE bGrid;
  BYTE bType;
  BYTE bCurveShape;
  BYTE bCCData;
  BYTE bFlags;
  WORD wParamType;
  WORD wMergeIndex;
};

struct DMUS_NOTIFICATION_PMSG : DMUS_PMSG {
  GUID guidNotificationType;
  DWORD dwNotificationOption;
  DWORD dwField1;
  DWORD dwField2;
};

inline constexpr DWORD DMUS_OBJ_OBJECT = 0x1;
inline constexpr DWORD DMUS_OBJ_CLASS = 0x2;
inline constexpr DWORD DMUS_OBJ_FILENAME = 0x10;
inline constexpr DWORD DMUS_OBJ_STREAM = 0x800;
inline constexpr int DMUS_MAX_NAME = 64;
inline constexpr int DMUS_MAX_CATEGORY = 64;
inline constexpr int DMUS_MAX_FILENAME = MAX_PATH;

struct DMUS_OBJECTDESC {
  DWORD dwSize;  // sizeof(DMUS_OBJECTDESC)
  DWORD dwValidData;
  GUID guidObject;
  GUID guidClass;
  WCHAR wszName[DMUS_MAX_NAME];
  WCHAR wszCategory[DMUS_MAX_CATEGORY];
  WCHAR wszFileName[DMUS_MAX_FILENAME];
  std::int64_t llMemLength;
  BYTE* pbMemData;
  IStream* pStream;
};

class IDirectMusicGraph : public IUnknown {
 public:
  // Addresses the message to the path this graph belongs to.
  virtual HRESULT STDMETHODCALLTYPE StampPMsg(DMUS_PMSG* message) = 0;

 protected:
  ~IDirectMusicGraph() = default;
};

class IDirectMusicAudioPath : public IUnknown {
 public:
  // Only the path's own graph is offered: stage DMUS_PATH_AUDIOPATH_GRAPH,
  // interface IID_IDirectMusicGraph.
  virtual HRESULT STDMETHODCALLTYPE GetObjectInPath(DWORD pChannel, DWORD stage, DWORD buffer,
                                                    REFGUID objectClass, DWORD index,
                                                    REFGUID interfaceId, void** object) = 0;
  virtual HRESULT STDMETHODCALLTYPE Activate(BOOL activate) = 0;
  // Millibels, -9600 .. 0; a fade time ramps linearly to the new volume.
  virtual HRESULT STDMETHODCALLTYPE SetVolume(LONG volume, DWORD fadeMilliseconds) = 0;

 protected:
  ~IDirectMusicAudioPath() = default;
};

// Identifies one playing of a segment.
class IDirectMusicSegmentState : public IUnknown {
 protected:
  ~IDirectMusicSegmentState() = default;
};

class IDirectMusicSegment : public IUnknown {
 public:
  // The number of times the segment plays again after the first.
  virtual HRESULT STDMETHODCALLTYPE SetRepeats(DWORD repeats) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetRepeats(DWORD* repeats) = 0;
  // The length in music time.
  virtual HRESULT STDMETHODCALLTYPE GetLength(MUSIC_TIME* length) = 0;

 protected:
  ~IDirectMusicSegment() = default;
};

class IDirectMusicSegment8 : public IDirectMusicSegment {
 public:
  virtual HRESULT STDMETHODCALLTYPE Download(IUnknown* audioPathOrPerformance) = 0;
  virtual HRESULT STDMETHODCALLTYPE Unload(IUnknown* audioPathOrPerformance) = 0;

 protected:
  ~IDirectMusicSegment8() = default;
};

class IDirectMusicObject : public IUnknown {
 public:
  virtual HRESULT STDMETHODCALLTYPE GetDescriptor(DMUS_OBJECTDESC* descriptor) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetDescriptor(DMUS_OBJECTDESC* descriptor) = 0;
  virtual HRESULT STDMETHODCALLTYPE ParseDescriptor(IStream* stream,
                                                    DMUS_OBJECTDESC* descriptor) = 0;

 protected:
  ~IDirectMusicObject() = default;
};

class IDirectMusicPerformance8 : public IUnknown {
 public:
  virtual HRESULT STDMETHODCALLTYPE InitAudio(IDirectMusic** music, IDirectSound** sound,
                                              HWND window, DWORD defaultPathType,
                                              DWORD pChannelCount, DWORD flags,
                                              DMUS_AUDIOPARAMS* parameters) = 0;
  virtual HRESULT STDMETHODCALLTYPE CloseDown() = 0;
  virtual HRESULT STDMETHODCALLTYPE CreateStandardAudioPath(DWORD type, DWORD pChannelCount,
                                                            BOOL activate,
                                                            IDirectMusicAudioPath** path) = 0;
  virtual HRESULT STDMETHODCALLTYPE PlaySegmentEx(IUnknown* source, WCHAR* segmentName,
                                                  IUnknown* transition, DWORD flags,
                                                  std::int64_t startTime,
                                                  IDirectMusicSegmentState** state,
                                                  IUnknown* from, IUnknown* audioPath) = 0;
  // source: a segment state, a segment (all its states) or null (everything).
  virtual HRESULT STDMETHODCALLTYPE StopEx(IUnknown* source, std::int64_t stopTime,
                                           DWORD flags) = 0;
  // S_OK while the state (or, without one, any state of the segment) plays.
  virtual HRESULT STDMETHODCALLTYPE IsPlaying(IDirectMusicSegment* segment,
                                              IDirectMusicSegmentState* state) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetTime(REFERENCE_TIME* referenceTime,
                                            MUSIC_TIME* musicTime) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetLatencyTime(REFERENCE_TIME* referenceTime) = 0;
  virtual HRESULT STDMETHODCALLTYPE AddNotificationType(REFGUID notificationType) = 0;
  virtual HRESULT STDMETHODCALLTYPE RemoveNotificationType(REFGUID notificationType) = 0;
  // S_OK with the oldest pending message, S_FALSE when there is none.
  virtual HRESULT STDMETHODCALLTYPE GetNotificationPMsg(DMUS_NOTIFICATION_PMSG** message) = 0;
  // A zeroed message of byteCount bytes (at least a DMUS_PMSG) with dwSize set.
  virtual HRESULT STDMETHODCALLTYPE AllocPMsg(ULONG byteCount, DMUS_PMSG** message) = 0;
  virtual HRESULT STDMETHODCALLTYPE FreePMsg(DMUS_PMSG* message) = 0;
  // Takes the message on success. Curves need a graph stamp.
  virtual HRESULT STDMETHODCALLTYPE SendPMsg(DMUS_PMSG* message) = 0;
  // GUID_PerfMasterVolume: a long of millibels, -20000 .. 2000.
  virtual HRESULT STDMETHODCALLTYPE SetGlobalParam(REFGUID type, void* value, DWORD size) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetGlobalParam(REFGUID type, void* value, DWORD size) = 0;

 protected:
  ~IDirectMusicPerformance8() = default;
};

class IDirectMusicLoader : public IUnknown {
 public:
  virtual HRESULT STDMETHODCALLTYPE GetObject(DMUS_OBJECTDESC* descriptor, REFIID interfaceId,
                                              void** object) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetObject(DMUS_OBJECTDESC* descriptor) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetSearchDirectory(REFGUID objectClass, WCHAR* path,
                                                       BOOL clear) = 0;
  virtual HRESULT STDMETHODCALLTYPE ScanDirectory(REFGUID objectClass, WCHAR* extension,
                                                  WCHAR* cacheFile) = 0;
  virtual HRESULT STDMETHODCALLTYPE CacheObject(IDirectMusicObject* object) = 0;
  virtual HRESULT STDMETHODCALLTYPE ReleaseObject(IDirectMusicObject* object) = 0;
  virtual HRESULT STDMETHODCALLTYPE ClearCache(REFGUID objectClass) = 0;
  virtual HRESULT STDMETHODCALLTYPE EnableCache(REFGUID objectClass, BOOL enable) = 0;
  virtual HRESULT STDMETHODCALLTYPE EnumObject(REFGUID objectClass, DWORD index,
                                               DMUS_OBJECTDESC* descriptor) = 0;

 protected:
  ~IDirectMusicLoader() = default;
};

class IDirectMusicLoader8 : public IDirectMusicLoader {
 public:
  virtual void STDMETHODCALLTYPE CollectGarbage() = 0;
  virtual HRESULT STDMETHODCALLTYPE ReleaseObjectByUnknown(IUnknown* object) = 0;
  virtual HRESULT STDMETHODCALLTYPE LoadObjectFromFile(REFGUID objectClass, REFIID interfaceId,
                                                       WCHAR* filePath, void** object) = 0;

 protected:
  ~IDirectMusicLoader8() = default;
};

// Offered by the streams a loader hands to the objects it loads.
class IDirectMusicGetLoader : public IUnknown {
 public:
  virtual HRESULT STDMETHODCALLTYPE GetLoader(IDirectMusicLoader** loader) = 0;

 protected:
  ~IDirectMusicGetLoader() = default;
};

inline constexpr GUID GUID_NULL = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};

inline constexpr CLSID CLSID_DirectMusicPerformance = {
    0x744D5FAD, 0x0929, 0x48FA, {0xA1, 0x96, 0xB8, 0x8D, 0x4B, 0x4C, 0xF2, 0xD0}};
inline constexpr CLSID CLSID_DirectMusicSegment = {
    0x3EBFEA9A, 0x5DFD, 0x4FB2, {0x85, 0xFC, 0xA2, 0x27, 0xF9, 0xCB, 0x1A, 0xD4}};
inline constexpr CLSID CLSID_DirectMusicStyle = {
    0x5D333680, 0x03CF, 0x45F7, {0x8F, 0xBC, 0xE1, 0x20, 0x7D, 0x9B, 0xF8, 0xB7}};
inline constexpr CLSID CLSID_DirectSoundWave = {
    0x84BA8ACD, 0x947C, 0x4EE6, {0x80, 0x8F, 0x3C, 0xF9, 0xE8, 0x60, 0x04, 0x21}};
inline constexpr CLSID CLSID_DirectMusicCollection = {
    0x45F83A95, 0x3D7C, 0x4257, {0xB8, 0x30, 0x0B, 0xD7, 0xC5, 0x51, 0x02, 0xFC}};

inline constexpr IID IID_IDirectMusicPerformance8 = {
    0xA7FAD156, 0xA8E8, 0x45F1, {0xA7, 0x05, 0x51, 0x0F, 0xA8, 0x9E, 0x8C, 0x1B}};
inline constexpr IID IID_IDirectMusicSegment8 = {
    0x61821B91, 0x82D2, 0x44FD, {0xBE, 0xC8, 0x10, 0x2D, 0xF5, 0x56, 0xFA, 0x19}};
inline constexpr IID IID_IDirectMusicObject = {
    0x3D52BC14, 0xBC1D, 0x4F37, {0x96, 0xB4, 0x38, 0x00, 0xCF, 0x43, 0x01, 0x01}};
inline constexpr IID IID_IDirectMusicLoader8 = {
    0xB5371F4A, 0x5850, 0x496D, {0x99, 0xEE, 0x32, 0x44, 0xA5, 0x64, 0x65, 0x02}};
inline constexpr IID IID_IDirectMusicGetLoader = {
    0xD429B83D, 0xF097, 0x46F7, {0xB4, 0xCF, 0x7E, 0x92, 0xF0, 0xFD, 0xA0, 0x11}};
inline constexpr IID IID_IDirectMusicGraph = {
    0x836D3E32, 0x037D, 0x45F4, {0x8A, 0xF2, 0x88, 0xD8, 0x49, 0x2B, 0xB2, 0x9B}};
inline constexpr IID IID_IDirectMusicAudioPath = {
    0xD496A100, 0x949B, 0x4A19, {0x90, 0xAD, 0x2C, 0x67, 0x8A, 0x39, 0x6D, 0x34}};
inline constexpr IID IID_IDirectMusicSegmentState = {
    0x147205D4, 0x16BB, 0x4B43, {0xB5, 0x8C, 0xF0, 0x05, 0x9F, 0xD7, 0x8C, 0x1E}};

inline constexpr GUID GUID_DirectMusicAllTypes = {
    0x622CD435, 0xD9BF, 0x4643, {0x83, 0x98, 0xBB, 0x92, 0x8B, 0x95, 0xC9, 0xE2}};
inline constexpr GUID GUID_NOTIFICATION_SEGMENT = {
    0x0E889634, 0x670F, 0x4F69, {0xAE, 0x8E, 0x49, 0x0B, 0xB6, 0x3B, 0x55, 0x2E}};
inline constexpr GUID GUID_PerfMasterVolume = {
    0xB271EE26, 0x3A15, 0x4FCC, {0x96, 0xDF, 0xDD, 0xE5, 0x76, 0x00, 0x59, 0xD8}};
