// The version-8 input device interface the game reads its keyboard, mouse and
// joysticks through, over SDL's input events: device enumeration, cooperative
// levels, action maps (semantics turned into device objects) and buffered
// device data, with the published names and values.
//
// Every SDL joystick, game controllers included, is a joystick device (type
// 0x14), so modern pads drive the game's joystick bindings. A game controller
// reports its standard layout: axes left x, left y, right x, right y, left and
// right trigger; buttons in SDL's game-controller order (button 0 is the
// bottom face button).
//
// Sound behaviour beyond the published interface:
// - Focus loss on a foreground device releases every control that was down
//   (buttons up, absolute axes back to 0) before the device reports input
//   lost, so nothing above it sees a control held for ever.
// - Absolute axes report 0 inside a dead zone of a quarter of the range.
// - Buffers keep the newest items: an overflow drops the oldest.
#pragma once

#include <cstdint>

#include "platform/com.h"
#include "platform/win_types.h"

using UINT_PTR = std::uintptr_t;
using REFGUID = const GUID&;

inline constexpr DWORD DIRECTINPUT_VERSION_0800 = 0x0800;

// Results. DI_BUFFEROVERFLOW and DI_NOEFFECT are successes.
inline constexpr HRESULT DI_OK = 0;
inline constexpr HRESULT DI_NOEFFECT = 1;
inline constexpr HRESULT DI_BUFFEROVERFLOW = 1;
inline constexpr HRESULT DIERR_OTHERAPPHASPRIO = static_cast<HRESULT>(0x80070005);
inline constexpr HRESULT E_HANDLE = static_cast<HRESULT>(0x80070006);
inline constexpr HRESULT DIERR_NOTACQUIRED = static_cast<HRESULT>(0x8007000C);
inline constexpr HRESULT DIERR_OUTOFMEMORY = static_cast<HRESULT>(0x8007000E);
inline constexpr HRESULT DIERR_NOTINITIALIZED = static_cast<HRESULT>(0x80070015);
inline constexpr HRESULT DIERR_INPUTLOST = static_cast<HRESULT>(0x8007001E);
inline constexpr HRESULT DIERR_INVALIDPARAM = static_cast<HRESULT>(0x80070057);
inline constexpr HRESULT DIERR_ACQUIRED = static_cast<HRESULT>(0x800700AA);
inline constexpr HRESULT DIERR_OLDDIRECTINPUTVERSION = static_cast<HRESULT>(0x8007047E);
inline constexpr HRESULT DIERR_NOINTERFACE = static_cast<HRESULT>(0x80004002);
inline constexpr HRESULT DIERR_NOAGGREGATION = static_cast<HRESULT>(0x80040110);
inline constexpr HRESULT DIERR_DEVICENOTREG = static_cast<HRESULT>(0x80040154);
inline constexpr HRESULT DIERR_NOTBUFFERED = static_cast<HRESULT>(0x80040207);
inline constexpr HRESULT DIERR_UNPLUGGED = static_cast<HRESULT>(0x80040209);

// Device classes and types (the low byte of dwDevType).
inline constexpr DWORD DI8DEVCLASS_ALL = 0;
inline constexpr DWORD DI8DEVCLASS_POINTER = 2;
inline constexpr DWORD DI8DEVCLASS_KEYBOARD = 3;
inline constexpr DWORD DI8DEVCLASS_GAMECTRL = 4;
inline constexpr DWORD DI8DEVTYPE_MOUSE = 0x12;
inline constexpr DWORD DI8DEVTYPE_KEYBOARD = 0x13;
inline constexpr DWORD DI8DEVTYPE_JOYSTICK = 0x14;
inline constexpr DWORD DI8DEVTYPE_GAMEPAD = 0x15;
inline constexpr DWORD DIEDFL_ALLDEVICES = 0;
inline constexpr DWORD DIEDFL_ATTACHEDONLY = 1;
inline constexpr BOOL DIENUM_STOP = 0;
inline constexpr BOOL DIENUM_CONTINUE = 1;

// Cooperative levels: one of exclusive or non-exclusive, one of foreground
// or background.
inline constexpr DWORD DISCL_EXCLUSIVE = 0x1;
inline constexpr DWORD DISCL_NONEXCLUSIVE = 0x2;
inline constexpr DWORD DISCL_FOREGROUND = 0x4;
inline constexpr DWORD DISCL_BACKGROUND = 0x8;

// Object ids: the type in the low byte, the instance in bits 8-23.
inline constexpr DWORD DIDFT_RELAXIS = 0x01;
inline constexpr DWORD DIDFT_ABSAXIS = 0x02;
inline constexpr DWORD DIDFT_AXIS = 0x03;
inline constexpr DWORD DIDFT_PSHBUTTON = 0x04;
inline constexpr DWORD DIDFT_TGLBUTTON = 0x08;
inline constexpr DWORD DIDFT_BUTTON = 0x0C;
constexpr DWORD DIDFT_MAKEINSTANCE(DWORD instance) { return (instance & 0xFFFF) << 8; }
constexpr DWORD DIDFT_GETTYPE(DWORD objectId) { return objectId & 0xFF; }
constexpr DWORD DIDFT_GETINSTANCE(DWORD objectId) { return (objectId >> 8) & 0xFFFF; }

// Action maps.
inline constexpr DWORD DIA_APPFIXED = 0x10;
inline constexpr DWORD DIAH_UNMAPPED = 0x00;
inline constexpr DWORD DIAH_HWDEFAULT = 0x08;
inline constexpr DWORD DIDBAM_DEFAULT = 0x0;
inline constexpr DWORD DIDBAM_HWDEFAULTS = 0x4;
inline constexpr DWORD DIDSAM_DEFAULT = 0x0;
inline constexpr DWORD DIGDD_PEEK = 0x1;

// Semantics the hardware defaults understand: any key (plus its scan code),
// the mouse's axes and buttons, a joystick's x, y and z axes.
inline constexpr DWORD DIKEYBOARD_BASE = 0x81000400;
inline constexpr DWORD DIMOUSE_XAXIS = 0x82000300;
inline constexpr DWORD DIMOUSE_YAXIS = 0x82000304;
inline constexpr DWORD DIMOUSE_WHEEL = 0x82000308;
inline constexpr DWORD DIMOUSE_BUTTON0 = 0x8200040C;
inline constexpr DWORD DIMOUSE_BUTTON1 = 0x8200040D;
inline constexpr DWORD DIMOUSE_BUTTON2 = 0x8200040E;
inline constexpr DWORD DIAXIS_ANY_X_1 = 0xFF00C201;
inline constexpr DWORD DIAXIS_ANY_Y_1 = 0xFF014201;
inline constexpr DWORD DIAXIS_ANY_Z_1 = 0xFF01C201;

// The size of a name field.
inline constexpr int DI_MAX_PATH = 260;

// Scan codes of the keys named in code.
inline constexpr DWORD DIK_ESCAPE = 0x01;
inline constexpr DWORD DIK_W = 0x11;
inline constexpr DWORD DIK_RETURN = 0x1C;
inline constexpr DWORD DIK_A = 0x1E;
inline constexpr DWORD DIK_Z = 0x2C;
inline constexpr DWORD DIK_LMENU = 0x38;
inline constexpr DWORD DIK_SPACE = 0x39;
inline constexpr DWORD DIK_SYSRQ = 0xB7;
inline constexpr DWORD DIK_RMENU = 0xB8;
inline constexpr DWORD DIK_PAUSE = 0xC5;
inline constexpr DWORD DIK_UP = 0xC8;
inline constexpr DWORD DIK_LEFT = 0xCB;
inline constexpr DWORD DIK_RIGHT = 0xCD;
inline constexpr DWORD DIK_DOWN = 0xD0;

struct DIDEVICEINSTANCEA {
  DWORD dwSize;
  GUID guidInstance;
  GUID guidProduct;
  DWORD dwDevType;
  char tszInstanceName[DI_MAX_PATH];
  char tszProductName[DI_MAX_PATH];
  GUID guidFFDriver;
  WORD wUsagePage;
  WORD wUsage;
};

struct DIACTIONA {
  UINT_PTR uAppData;
  DWORD dwSemantic;
  DWORD dwFlags;
  LPCSTR lptszActionName;
  // Written by BuildActionMap: the device and object the action maps to,
  // and how (DIAH_UNMAPPED when it maps to nothing on this device).
  GUID guidInstance;
  DWORD dwObjID;
  DWORD dwHow;
};

// dwSize and dwActionSize are the sizes of these structures on this build.
struct DIACTIONFORMATA {
  DWORD dwSize;
  DWORD dwActionSize;
  DWORD dwDataSize;
  DWORD dwNumActions;
  DIACTIONA* rgoAction;
  GUID guidActionMap;
  DWORD dwGenre;
  DWORD dwBufferSize;  // items the device buffers between reads
  LONG lAxisMin;       // the range absolute axes report
  LONG lAxisMax;
  HINSTANCE hInstString;
  FILETIME ftTimeStamp;
  DWORD dwCRC;
  char tszActionMap[DI_MAX_PATH];
};

// dwData: a button's state in bit 7 (0x80 down), a relative axis's signed
// movement, an absolute axis's position. uAppData: the action-map entry's.
struct DIDEVICEOBJECTDATA {
  DWORD dwOfs;
  DWORD dwData;
  DWORD dwTimeStamp;
  DWORD dwSequence;
  UINT_PTR uAppData;
};

using LPDIENUMDEVICESCALLBACKA = BOOL (*)(const DIDEVICEINSTANCEA* device, LPVOID context);

class IDirectInputDevice8A : public IUnknown {
 public:
  // DIERR_INVALIDPARAM without an action map; DIERR_OTHERAPPHASPRIO for a
  // foreground device whose window is not the active one, or an exclusive
  // device another object holds; DIERR_UNPLUGGED once the device is gone;
  // DI_NOEFFECT when already acquired.
  virtual HRESULT Acquire() = 0;
  // Drops what the buffer holds; DI_NOEFFECT when not acquired.
  virtual HRESULT Unacquire() = 0;
  // DIERR_ACQUIRED while acquired; E_HANDLE for a foreground level without
  // a window.
  virtual HRESULT SetCooperativeLevel(HWND window, DWORD flags) = 0;
  // Reads (or with DIGDD_PEEK copies) up to *inOut items, oldest first, and
  // answers in *inOut how many; a null array discards them. Items buffered
  // before the device lost its acquisition are read first; then
  // DIERR_INPUTLOST once, then DIERR_NOTACQUIRED while it is not acquired.
  // DI_BUFFEROVERFLOW for the read after items were dropped.
  virtual HRESULT GetDeviceData(DWORD objectDataSize, DIDEVICEOBJECTDATA* data, DWORD* inOut,
                                DWORD flags) = 0;
  // Maps every entry whose semantic this device's hardware defaults know to
  // one of its objects (not yet taken by an earlier entry), writing the
  // device's identity, the object id and DIAH_HWDEFAULT; the others become
  // DIAH_UNMAPPED.
  virtual HRESULT BuildActionMap(DIACTIONFORMATA* format, LPCSTR userName, DWORD flags) = 0;
  // From now on the device reports only the objects of entries naming this
  // device and one of its objects, each with its entry's uAppData, whatever
  // object id the caller wrote after the build. DIERR_ACQUIRED while acquired.
  virtual HRESULT SetActionMap(DIACTIONFORMATA* format, LPCSTR userName, DWORD flags) = 0;

 protected:
  ~IDirectInputDevice8A() = default;
};

class IDirectInput8A : public IUnknown {
 public:
  // DIERR_DEVICENOTREG for an instance that is not attached.
  virtual HRESULT CreateDevice(REFGUID instance, IDirectInputDevice8A** device,
                               IUnknown* outer) = 0;
  // The keyboard, then the mouse, then each attached joystick; the callback
  // answers DIENUM_CONTINUE or DIENUM_STOP.
  virtual HRESULT EnumDevices(DWORD deviceClass, LPDIENUMDEVICESCALLBACKA callback,
                              LPVOID context, DWORD flags) = 0;

 protected:
  ~IDirectInput8A() = default;
};

inline constexpr IID IID_IDirectInput8A = {
    0xBF798030, 0x483A, 0x4DA2, {0xAA, 0x99, 0x5D, 0x64, 0xED, 0x36, 0x97, 0x00}};
inline constexpr IID IID_IDirectInputDevice8A = {
    0x54D41081, 0xDC15, 0x4833, {0xA4, 0x1B, 0x74, 0x8F, 0x73, 0xA3, 0x81, 0x79}};
inline constexpr GUID GUID_SysMouse = {
    0x6F1D2B60, 0xD5A0, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
inline constexpr GUID GUID_SysKeyboard = {
    0x6F1D2B61, 0xD5A0, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};

// DIERR_OLDDIRECTINPUTVERSION for a version below 0x0800, DIERR_NOINTERFACE
// for another interface, DIERR_NOAGGREGATION with an outer object;
// *object is null after any failure.
HRESULT DirectInput8Create(HINSTANCE instance, DWORD version, REFIID interfaceId, LPVOID* object,
                           IUnknown* outer);
