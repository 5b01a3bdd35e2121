// Object ids, hardware-default semantics and axis scaling.
#include "platform/directinput8/device_objects.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "platform/directinput8/dinput8.h"
#include "platform/directinput8/sdl_scan_codes.h"

namespace platform::dinput {
namespace {

// Resolves object ids and action-map semantics to objects a device of the given kind has, and
// scales raw axis positions into the action format's range. Canonical and DefaultFor both build a
// candidate id and pass it through Existing, the check against the device's kind and counts.
// DefaultFor also refuses ids in the taken set; it reads that set without changing it, so a caller
// mapping several semantics must add each answer before asking for the next. Genre buttons take a
// separate path through GenreButton, which does its own range and taken checks.
constexpr DWORD kSemanticGenreMask = 0xFF000000;
constexpr DWORD kSemanticTypeMask = 0x00000600;
constexpr DWORD kSemanticTypeButton = 0x00000400;
constexpr DWORD kSemanticIndexMask = 0x000000FF;
constexpr int kDeadZone = 8192;

DWORD Button(int instance) { return DIDFT_MAKEINSTANCE(instance) | DIDFT_PSHBUTTON; }
DWORD Axis(int instance, DWORD type) { return DIDFT_MAKEINSTANCE(instance) | type; }

std::optional<DWORD> Free(DWORD objectId, const std::set<DWORD>& taken) {
  if (taken.contains(objectId)) return std::nullopt;
  return objectId;
}

std::optional<DWORD> KeyboardDefault(DWORD semantic) {
  // Everything above the low byte must match the base; the low byte is then the scan code. For
  // example 0x81000411 gives instance 0x11 and so the id 0x1104. Whether such a key exists is left
  // to Existing.
  if ((semantic & ~kSemanticIndexMask) != DIKEYBOARD_BASE) return std::nullopt;
  return Button(semantic & kSemanticIndexMask);
}

std::optional<DWORD> MouseDefault(DWORD semantic) {
  switch (semantic) {
    case DIMOUSE_XAXIS: return Axis(0, DIDFT_RELAXIS);
    case DIMOUSE_YAXIS: return Axis(1, DIDFT_RELAXIS);
    case DIMOUSE_WHEEL: return Axis(2, DIDFT_RELAXIS);
    case DIMOUSE_BUTTON0: return Button(0);
    case DIMOUSE_BUTTON1: return Button(1);
    case DIMOUSE_BUTTON2: return Button(2);
    default: return std::nullopt;
  }
}

std::optional<DWORD> JoystickAxisDefault(DWORD semantic) {
  switch (semantic) {
    case DIAXIS_ANY_X_1: return Axis(0, DIDFT_ABSAXIS);
    case DIAXIS_ANY_Y_1: return Axis(1, DIDFT_ABSAXIS);
    case DIAXIS_ANY_Z_1: return Axis(2, DIDFT_ABSAXIS);
    default: return std::nullopt;
  }
}

}  // namespace

std::optional<DWORD> DeviceObjects::Canonical(DWORD objectId) const {
  const DWORD type = DIDFT_GETTYPE(objectId);
  const DWORD instance = DIDFT_GETINSTANCE(objectId);
  // Existing accepts exactly DIDFT_PSHBUTTON as a button, so a toggle or combined button type has
  // to be rewritten first: 0x0308 becomes 0x0304.
  if ((type & DIDFT_BUTTON) != 0) return Existing(Button(instance));
  if ((type & DIDFT_AXIS) == 0) return std::nullopt;
  // A keyboard also gets the absolute type here, but Existing then turns the id down because it is
  // no button.
  const DWORD axisType = kind_ == SourceKind::kMouse ? DIDFT_RELAXIS : DIDFT_ABSAXIS;
  return Existing(Axis(instance, axisType));
}

std::optional<DWORD> DeviceObjects::Existing(DWORD objectId) const {
  const DWORD instance = DIDFT_GETINSTANCE(objectId);
  const bool isButton = DIDFT_GETTYPE(objectId) == DIDFT_PSHBUTTON;
  switch (kind_) {
    case SourceKind::kKeyboard:
      return isButton && IsProducedScanCode(instance) ? std::optional(objectId) : std::nullopt;
    case SourceKind::kMouse:
    case SourceKind::kJoystick: {
      const int count = isButton ? buttons_ : axes_;
      return static_cast<int>(instance) < count ? std::optional(objectId) : std::nullopt;
    }
  }
  return std::nullopt;
}

std::optional<DWORD> DeviceObjects::DefaultFor(DWORD semantic, DWORD genre,
                                               const std::set<DWORD>& taken) const {
  std::optional<DWORD> chosen;
  switch (kind_) {
    case SourceKind::kKeyboard: chosen = KeyboardDefault(semantic); break;
    case SourceKind::kMouse: chosen = MouseDefault(semantic); break;
    case SourceKind::kJoystick:
      chosen = JoystickAxisDefault(semantic);
      // The axis semantics carry 0xFF in the genre byte, so they are tried before the genre is
      // compared. The early return skips the checks below because GenreButton has already made
      // them.
      if (!chosen && (semantic & kSemanticGenreMask) == (genre & kSemanticGenreMask)) {
        return GenreButton(semantic, taken);
      }
      break;
  }
  if (!chosen) return std::nullopt;
  const std::optional<DWORD> existing = Existing(*chosen);
  return existing ? Free(*existing, taken) : std::nullopt;
}

// A genre's buttons are numbered from 1; the button of that number is the
// first choice, else the first button still free.
std::optional<DWORD> DeviceObjects::GenreButton(DWORD semantic, const std::set<DWORD>& taken) const {
  if ((semantic & kSemanticTypeMask) != kSemanticTypeButton) return std::nullopt;
  // Number 3 prefers button 2, id 0x0204. Number 0 gives -1, which fails the range test and goes
  // straight to the search from button 0 up.
  const int preferred = static_cast<int>(semantic & kSemanticIndexMask) - 1;
  if (preferred >= 0 && preferred < buttons_ && !taken.contains(Button(preferred))) {
    return Button(preferred);
  }
  for (int button = 0; button < buttons_; ++button) {
    if (!taken.contains(Button(button))) return Button(button);
  }
  return std::nullopt;
}

LONG AxisPosition(int raw, LONG min, LONG max) {
  const double centre = AxisCentre(min, max);
  // Positions are not rescaled from the edge of the dead zone, so the output jumps there: over
  // -1000 .. 1000, raw 8191 gives 0 and raw 8192 gives 250.
  if (std::abs(raw) < kDeadZone) return AxisCentre(min, max);
  // The raw range is one step longer below zero, so each side has its own divisor; this puts
  // -32768 exactly on min and 32767 exactly on max.
  const double position = raw < 0 ? centre + raw / 32768.0 * (centre - min)
                                  : centre + raw / 32767.0 * (max - centre);
  return static_cast<LONG>(std::lround(position));
}

LONG AxisCentre(LONG min, LONG max) {
  // The subtraction is done in 64 bits because max - min can exceed a LONG when the range spans
  // most of it. The half is truncated, so 0 .. 255 has its centre at 127.
  return static_cast<LONG>(min + (static_cast<std::int64_t>(max) - min) / 2);
}

}  // namespace platform::dinput
