// Internal to the input layer: the objects (keys, buttons, axes) a device
// has, the object the hardware defaults choose for a semantic, and where an
// absolute axis stands in the action format's range.
#pragma once

#include <optional>
#include <set>

#include "platform/directinput8/input_source.h"

namespace platform::dinput {

class DeviceObjects {
 public:
  DeviceObjects(SourceKind kind, int axes, int buttons) : kind_(kind), axes_(axes), buttons_(buttons) {}

  // The id the device reports the object by; nothing when the id names no
  // object of this device. Any button type names a button, any axis type an
  // axis.
  std::optional<DWORD> Canonical(DWORD objectId) const;

  // The object the hardware defaults give the semantic, skipping the ones
  // taken; nothing when it has none.
  std::optional<DWORD> DefaultFor(DWORD semantic, DWORD genre, const std::set<DWORD>& taken) const;

  SourceKind kind() const { return kind_; }

 private:
  std::optional<DWORD> Existing(DWORD objectId) const;
  std::optional<DWORD> GenreButton(DWORD semantic, const std::set<DWORD>& taken) const;

  SourceKind kind_;
  int axes_;
  int buttons_;
};

// A quarter of SDL's half range either side of the centre reads as the
// centre, so a resting stick's jitter is no movement; beyond it the raw
// position scales linearly onto min .. max, the ends onto the ends.
LONG AxisPosition(int raw, LONG min, LONG max);

LONG AxisCentre(LONG min, LONG max);

}  // namespace platform::dinput
