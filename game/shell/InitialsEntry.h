// The initials entry after a run that entered its table: three characters
// spelled with one button from the letters, the digits and a delete sign.
#pragma once

void ShowInitialsEntry(bool show);
void UpdateInitialsEntry(int ms);

// "The Button" pressed on the initials entry.
void PressButtonOnInitialsEntry();

// Where `ScreenHero` stands under character `selected` (0-36) of the header.
struct HeroSpot {
  float x;
  float y;
};
HeroSpot InitialsHeroSpot(int selected);

// The hero's place during the flight after the third initial, `t` ms in.
HeroSpot InitialsFlightSpot(float x0, float y0, int t);
