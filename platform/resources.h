// The resources of a program: its string table, icon pictures and accelerator
// tables. On Windows they are compiled into the program file; here a program
// registers them as a table before or at the start of WinMain, and the load
// calls read that table. Resources are named by number (MAKEINTRESOURCE);
// handles stay valid when the table is registered again and then name the new
// table's resource of the same number.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/win_messages.h"
#include "platform/win_types.h"

// A resource number in the place of a resource name.
inline LPSTR MAKEINTRESOURCEA(WORD id) {
  return reinterpret_cast<LPSTR>(static_cast<std::uintptr_t>(id));
}
inline LPSTR MAKEINTRESOURCE(WORD id) { return MAKEINTRESOURCEA(id); }

// Stock resources, loaded with a null instance.
inline const LPCSTR IDI_APPLICATION = MAKEINTRESOURCEA(32512);
inline const LPCSTR IDC_ARROW = MAKEINTRESOURCEA(32512);

// An accelerator: the key and modifiers that give a command.
struct ACCEL {
  BYTE fVirt;
  WORD key;  // without FVIRTKEY a character code
  WORD cmd;
};

inline constexpr BYTE FVIRTKEY = 0x01;
inline constexpr BYTE FALT = 0x10;

namespace platform {

// Pixels in rows from the top, four bytes each: red, green, blue, alpha.
struct IconPicture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;
};

// Called once, when the icon is first needed; nothing means no picture.
using IconLoader = std::function<std::optional<IconPicture>()>;

// A dialog's controls and their places, in dialog units.
struct DialogControl {
  std::string className;
  int id = 0;
  std::string text;
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  DWORD style = 0;
};

struct DialogTemplate {
  std::string caption;
  int width = 0;  // dialog units
  int height = 0;
  DWORD style = 0;
  DWORD exStyle = 0;
  std::string fontFace;
  int pointSize = 8;
  std::vector<DialogControl> controls;
};

struct ProgramResources {
  std::map<UINT, std::string> strings;
  std::map<UINT, std::variant<IconPicture, IconLoader>> icons;
  std::map<UINT, std::vector<ACCEL>> acceleratorTables;
  std::map<UINT, DialogTemplate> dialogs;
};

// Replaces the table registered before.
void RegisterProgramResources(ProgramResources resources);

// The picture of an icon handle; nothing for a stock icon, an icon without a
// picture or a handle that names nothing.
const IconPicture* IconPictureOf(HICON icon);

// The program's dialog template of that number, or null.
const DialogTemplate* DialogTemplateOf(LPCSTR name);

}  // namespace platform

// Copies at most bufferSize - 1 characters and a terminating zero; returns the
// characters copied, 0 for a string that does not exist.
int LoadStringA(HINSTANCE instance, UINT id, LPSTR buffer, int bufferSize);

// A null instance loads the stock icon or cursor; other instances the
// program's table. Null when there is no such resource. The only stock cursor
// is the arrow, and the program table has no cursors.
HICON LoadIconA(HINSTANCE instance, LPCSTR name);
HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name);
HACCEL LoadAcceleratorsA(HINSTANCE instance, LPCSTR name);

// For a character typed for the window (WM_CHAR, or WM_SYSCHAR with Alt for
// an FALT entry) that the table holds, sends the window WM_COMMAND with the
// command in the low word and 1 in the high word and answers non-zero.
// Virtual-key entries never match: no key messages reach the queue.
int TranslateAcceleratorA(HWND window, HACCEL table, const MSG* message);

inline int LoadString(HINSTANCE instance, UINT id, LPSTR buffer, int bufferSize) {
  return LoadStringA(instance, id, buffer, bufferSize);
}
inline HICON LoadIcon(HINSTANCE instance, LPCSTR name) { return LoadIconA(instance, name); }
inline HCURSOR LoadCursor(HINSTANCE instance, LPCSTR name) { return LoadCursorA(instance, name); }
inline HACCEL LoadAccelerators(HINSTANCE instance, LPCSTR name) {
  return LoadAcceleratorsA(instance, name);
}
inline int TranslateAccelerator(HWND window, HACCEL table, const MSG* message) {
  return TranslateAcceleratorA(window, table, message);
}
