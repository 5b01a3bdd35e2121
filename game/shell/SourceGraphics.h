// The pictures every screen, sprite and effect is cut from, loaded into
// numbered engine surfaces once per engine start.
#pragma once

// False after the first file that failed, which has been reported as fatal.
bool LoadSourceGraphics();
