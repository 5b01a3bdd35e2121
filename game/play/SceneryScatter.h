// Strings drifting decoration sprites along the whole length of a band of
// one layer, with random gaps that widen as the effects level falls.
#pragma once

class KGLayer;

// `alongX`: the sprites lie and drift along the layer's width (else its
// height); `drift` (+1 or -1) scales and orients their drift speed; `from`
// and `to` bound the band across the drift axis; `secondSet` picks the
// sprite set 20 template ids higher. Nothing without a layer.
void ScatterScenery(KGLayer* layer, bool alongX, int drift, int from, int to, bool secondSet);
