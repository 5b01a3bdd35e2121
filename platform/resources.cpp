// The registered resource table and the load calls that read it. A handle
// carries its kind and resource number, not an address, so that it stays
// meaningful when the table is registered again.
#include "platform/resources.h"

#include <algorithm>
#include <cstring>

namespace platform {
namespace {

// Answers the load calls from one table in memory. A load call checks that the number is
// registered and returns a base plus that number; the calls that take a handle subtract the base
// and look the number up again. Icon pictures are made on first request and kept until the next
// registration.
constexpr std::uintptr_t kProgramIconBase = 0x30000;
constexpr std::uintptr_t kStockIconBase = 0x50000;
constexpr std::uintptr_t kStockCursorBase = 0x70000;
constexpr std::uintptr_t kAcceleratorBase = 0x90000;
// Resource numbers fit in a WORD. The bases lie 0x20000 apart, so the kinds cannot overlap:
// accelerator table 5 is 0x90005, outside the icon ranges.
constexpr std::uintptr_t kNumberRange = 0x10000;
constexpr WORD kStockApplicationId = 32512;

struct ResourceTable {
  ProgramResources resources;
  // An empty value records an icon that gave no picture, so its loader is not run again.
  std::map<UINT, std::optional<IconPicture>> loadedIcons;
};

ResourceTable& Table() {
  // Built on the first call, so registration also works before main has started.
  static ResourceTable table;
  return table;
}

// A name is either a pointer to text or a number stored in the pointer, told apart by size. Null
// counts as number 0.
bool IsResourceNumber(LPCSTR name) { return reinterpret_cast<std::uintptr_t>(name) < kNumberRange; }

WORD ResourceNumber(LPCSTR name) {
  return static_cast<WORD>(reinterpret_cast<std::uintptr_t>(name));
}

template <typename Handle>
Handle MakeHandle(std::uintptr_t base, WORD id) {
  return reinterpret_cast<Handle>(base + id);
}

// With base 0x30000 the handle 0x30007 gives 7. A null handle lies below the bases in use and
// gives nothing.
template <typename Handle>
std::optional<WORD> NumberIn(Handle handle, std::uintptr_t base) {
  const std::uintptr_t value = reinterpret_cast<std::uintptr_t>(handle);
  if (value < base || value >= base + kNumberRange) {
    return std::nullopt;
  }
  return static_cast<WORD>(value - base);
}

bool IsWellFormed(const IconPicture& picture) {
  // Negative sizes count as 0 and fail the test. A 32 by 32 picture has 1024 pixels and needs
  // exactly 4096 bytes.
  const std::size_t pixels = static_cast<std::size_t>(std::max(picture.width, 0)) *
                             static_cast<std::size_t>(std::max(picture.height, 0));
  return pixels > 0 && picture.rgba.size() == pixels * 4;
}

std::optional<IconPicture> LoadIconPicture(const std::variant<IconPicture, IconLoader>& source) {
  std::optional<IconPicture> picture;
  // A ready picture is copied; a loader is called only if it holds a function.
  if (const IconPicture* given = std::get_if<IconPicture>(&source)) {
    picture = *given;
  } else if (const IconLoader& loader = std::get<IconLoader>(source)) {
    picture = loader();
  }
  return picture && IsWellFormed(*picture) ? picture : std::nullopt;
}

}  // namespace

void RegisterProgramResources(ProgramResources resources) {
  ResourceTable& table = Table();
  table.resources = std::move(resources);
  // The kept pictures belong to the old table. Pointers obtained from IconPictureOf end here, so
  // callers must ask again after registering.
  table.loadedIcons.clear();
}

const IconPicture* IconPictureOf(HICON icon) {
  const std::optional<WORD> id = NumberIn(icon, kProgramIconBase);
  ResourceTable& table = Table();
  if (!id) {
    return nullptr;
  }
  auto loaded = table.loadedIcons.find(*id);
  if (loaded == table.loadedIcons.end()) {
    const auto source = table.resources.icons.find(*id);
    if (source == table.resources.icons.end()) {
      return nullptr;
    }
    // Stored even when loading failed. Map entries do not move, so pointers handed out earlier
    // survive the loading of other icons.
    loaded = table.loadedIcons.emplace(*id, LoadIconPicture(source->second)).first;
  }
  return loaded->second ? &*loaded->second : nullptr;
}

const DialogTemplate* DialogTemplateOf(LPCSTR name) {
  if (!IsResourceNumber(name)) {
    return nullptr;
  }
  const auto& dialogs = Table().resources.dialogs;
  const auto found = dialogs.find(ResourceNumber(name));
  return found != dialogs.end() ? &found->second : nullptr;
}

}  // namespace platform

int LoadStringA(HINSTANCE, UINT id, LPSTR buffer, int bufferSize) {
  if (buffer == nullptr || bufferSize <= 0) {
    return 0;
  }
  const auto& strings = platform::Table().resources.strings;
  const auto found = strings.find(id);
  // One byte is kept for the terminating zero: "Hello" with a bufferSize of 4 copies "Hel" and
  // returns 3.
  const std::size_t length =
      found != strings.end()
          ? std::min(found->second.size(), static_cast<std::size_t>(bufferSize - 1))
          : 0;
  if (length > 0) {
    std::memcpy(buffer, found->second.data(), length);
  }
  buffer[length] = '\0';
  return static_cast<int>(length);
}

HICON LoadIconA(HINSTANCE instance, LPCSTR name) {
  if (!platform::IsResourceNumber(name)) {
    return nullptr;
  }
  const WORD id = platform::ResourceNumber(name);
  if (instance == nullptr) {
    return id == platform::kStockApplicationId
               ? platform::MakeHandle<HICON>(platform::kStockIconBase, id)
               : nullptr;
  }
  // Only checks that the number exists; the picture is not loaded until IconPictureOf asks for it.
  return platform::Table().resources.icons.contains(id)
             ? platform::MakeHandle<HICON>(platform::kProgramIconBase, id)
             : nullptr;
}

HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name) {
  const bool arrow = instance == nullptr && platform::IsResourceNumber(name) &&
                     platform::ResourceNumber(name) == platform::kStockApplicationId;
  return arrow ? platform::MakeHandle<HCURSOR>(platform::kStockCursorBase,
                                               platform::kStockApplicationId)
               : nullptr;
}

HACCEL LoadAcceleratorsA(HINSTANCE, LPCSTR name) {
  if (!platform::IsResourceNumber(name)) {
    return nullptr;
  }
  const WORD id = platform::ResourceNumber(name);
  return platform::Table().resources.acceleratorTables.contains(id)
             ? platform::MakeHandle<HACCEL>(platform::kAcceleratorBase, id)
             : nullptr;
}

int TranslateAcceleratorA(HWND window, HACCEL table, const MSG* message) {
  const std::optional<WORD> id = platform::NumberIn(table, platform::kAcceleratorBase);
  if (!id || window == nullptr || message == nullptr ||
      (message->message != WM_CHAR && message->message != WM_SYSCHAR)) {
    return 0;
  }
  const auto& tables = platform::Table().resources.acceleratorTables;
  // The handle may be older than the current table, which need not hold this number.
  const auto found = tables.find(*id);
  if (found == tables.end()) {
    return 0;
  }
  const bool altHeld = message->message == WM_SYSCHAR;
  for (const ACCEL& accelerator : found->second) {
    const bool character = (accelerator.fVirt & FVIRTKEY) == 0;
    const bool wantsAlt = (accelerator.fVirt & FALT) != 0;
    // The character must match exactly, so an entry for 'A' (65) does not react to 'a' (97). The
    // first matching entry wins.
    if (character && wantsAlt == altHeld && accelerator.key == message->wParam) {
      // Command 100 is sent as 0x10064.
      const WPARAM command = accelerator.cmd | (WPARAM{1} << 16);
      SendMessageA(window, WM_COMMAND, command, 0);
      // Returning at once keeps the loop from reading on in a table that the window's handler may
      // have replaced.
      return 1;
    }
  }
  return 0;
}
