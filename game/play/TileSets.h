// The fifteen course tile sets with their tile animations, the empty level
// viewport 0 shows when no course is on screen, and the two marker lists.
#pragma once

class KGTileSet;

// Engine id of the placeholder level.
inline constexpr int kPlaceholderLevel = 99;

// False after a fatal error, which it has reported.
bool LoadTileSets();
// Adds the two common sequences and those of the set's internal id.
void AddTileAnimations(KGTileSet* tileSet);
void DeleteMarkerLists();
