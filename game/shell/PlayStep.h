// The play screen's share of a logic step: the hero's move and the climb to
// the next course, the actors and the layers, the time-out, the contacts.
#pragma once

// The hero moves; a climbed course hands over to the next one by the side
// the hero left it. False when that course could not start (fatal, the game
// has then been shut down).
bool MoveHeroAndClimb();

// The route map's fade, the ambient spawner, the actors, the layers'
// parallax, the time-out of the run and the checkpoint banner.
void RunPlayModeLogic();

// The bones the hero picks up and the enemies that hurt it.
void CheckHeroContacts();
