// The sprite catalogue: every sprite of the game cut out of the loaded sprite
// sheets, by the one layout table the content generator paints them by.
#pragma once

// False at the first sprite the engine refuses.
bool DefineSprites();
