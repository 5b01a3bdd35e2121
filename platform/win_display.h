// The display: its current mode and the modes it offers, and the mouse cursor
// with the Windows display counter (ShowCursor(FALSE) counts down,
// ShowCursor(TRUE) up; the cursor shows while the counter is 0 or more).
// There is one display, the first SDL display.
#pragma once

#include "platform/win_types.h"

struct POINTL {
  LONG x;
  LONG y;
};

// The display-device mode record, laid out as the programs expect it
// (dmSize 156); only the display fields are filled.
struct DEVMODEA {
  BYTE dmDeviceName[32];
  WORD dmSpecVersion;
  WORD dmDriverVersion;
  WORD dmSize;
  WORD dmDriverExtra;
  DWORD dmFields;
  POINTL dmPosition;
  DWORD dmDisplayOrientation;
  DWORD dmDisplayFixedOutput;
  std::int16_t dmColor;
  std::int16_t dmDuplex;
  std::int16_t dmYResolution;
  std::int16_t dmTTOption;
  std::int16_t dmCollate;
  BYTE dmFormName[32];
  WORD dmLogPixels;
  DWORD dmBitsPerPel;
  DWORD dmPelsWidth;
  DWORD dmPelsHeight;
  DWORD dmDisplayFlags;
  DWORD dmDisplayFrequency;  // Hz; 0 when the display does not say
  DWORD dmICMMethod;
  DWORD dmICMIntent;
  DWORD dmMediaType;
  DWORD dmDitherType;
  DWORD dmReserved1;
  DWORD dmReserved2;
  DWORD dmPanningWidth;
  DWORD dmPanningHeight;
};
using DEVMODE = DEVMODEA;

inline constexpr DWORD DM_BITSPERPEL = 0x00040000;
inline constexpr DWORD DM_PELSWIDTH = 0x00080000;
inline constexpr DWORD DM_PELSHEIGHT = 0x00100000;
inline constexpr DWORD DM_DISPLAYFREQUENCY = 0x00400000;

inline constexpr DWORD ENUM_CURRENT_SETTINGS = static_cast<DWORD>(-1);

// The current mode (ENUM_CURRENT_SETTINGS) or mode number `modeNumber` of
// the display's list, FALSE past its end. Bits per pixel are those of the
// stored pixel, so a 24-bit desktop with 32-bit pixels reports 32. The device
// name is not consulted.
BOOL EnumDisplaySettingsA(LPCSTR deviceName, DWORD modeNumber, DEVMODEA* mode);

inline BOOL EnumDisplaySettings(LPCSTR deviceName, DWORD modeNumber, DEVMODEA* mode) {
  return EnumDisplaySettingsA(deviceName, modeNumber, mode);
}

// Returns the new display counter.
int ShowCursor(BOOL show);

struct CURSORINFO {
  DWORD cbSize;  // must be sizeof(CURSORINFO)
  DWORD flags;
  HCURSOR hCursor;
  POINT ptScreenPos;
};

inline constexpr DWORD CURSOR_SHOWING = 0x00000001;

// FALSE unless cbSize is set.
BOOL GetCursorInfo(CURSORINFO* info);
