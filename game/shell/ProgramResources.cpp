/*
 * Fills one table with the program's strings, icon painters and key combinations and moves it into
 * the platform layer.
 */
#include "game/shell/ProgramResources.h"

#include "game/shell/ProgramIcons.h"
#include "platform/resources.h"

void RegisterWindhoundResources() {
  // The class name and the accelerator table share the number 109 without a clash, since each kind
  // has its own container.
  platform::ProgramResources resources;
  resources.strings[kWindowTitleString] = "Windhound";
  resources.strings[kWindowClassString] = "WINDHOUND";
  resources.icons[kLargeIcon] = platform::IconLoader([] { return std::optional(PaintHoundIcon(32)); });
  resources.icons[kSmallIcon] = platform::IconLoader([] { return std::optional(PaintHoundIcon(16)); });
  // Command 104 has no handler: the two key combinations are only swallowed.
  resources.acceleratorTables[kAccelerators] = {{FALT, '?', kSwallowedCommand}, {FALT, '/', kSwallowedCommand}};
  platform::RegisterProgramResources(std::move(resources));
}
