// Every font, overlay, text area and permanent effect of the screens and the
// play view, and the textures the background effects draw with: made once
// per engine start, in a fixed order, and then only shown, moved, faded and
// re-texted by the screens. The engine owns them all.
#pragma once

#include "engine/core/KGError.h"

class KGDirect3DTexture;
class KGFont;
class KGOverlay;
class KGTextArea;
class KLogo;
class KScreenTint;

struct ScreenObjects {
  KGFont* Font8x8 = nullptr;
  KGFont* ScoreFont = nullptr;
  KGFont* SmallFont = nullptr;
  KGFont* MenuFont = nullptr;
  KGFont* NextAreaFont = nullptr;

  KGOverlay* LoadingPicture = nullptr;
  KScreenTint* ScreenTint = nullptr;
  KLogo* LogoEffect = nullptr;

  // Title screen and main menu.
  KGOverlay* TitleBackground = nullptr;
  KGOverlay* TitleLetters[8] = {};
  KGOverlay* TitleText = nullptr;
  KGOverlay* StatisticsTitle = nullptr;

  // High-score table.
  KGOverlay* HighScoreBackground = nullptr;
  KGOverlay* HighScoreTitle[2] = {};
  KGOverlay* DifficultyTitles[6] = {};
  KGOverlay* NewestLabel = nullptr;
  KGOverlay* ColumnLabels[5] = {};

  // Course selection.
  KGOverlay* CourseMenuPanels[6] = {};
  KGOverlay* CourseMenuButtons[6] = {};
  KGOverlay* CourseMenuPicture = nullptr;
  KGOverlay* CourseMenuBadge = nullptr;
  KGOverlay* CourseMenuArrows[2] = {};
  KGOverlay* CourseMenuSmallArrows[2] = {};

  KGOverlay* InstructionPanels[4] = {};

  // Play view.
  KGOverlay* CheckpointBanner = nullptr;
  KGOverlay* HudPanelLeft = nullptr;
  KGOverlay* HudPanelRight = nullptr;
  KGOverlay* BannerLettersTop[9] = {};
  KGOverlay* BannerLettersBottom[8] = {};

  KGTextArea* TallyText = nullptr;
  KGTextArea* InitialsHeader = nullptr;
  KGTextArea* InitialsPrompt = nullptr;
  KGTextArea* FrameRateText = nullptr;
  KGTextArea* PerformanceText = nullptr;
  KGTextArea* MainMenuText = nullptr;
  // Even lines the option labels, odd lines their values.
  KGTextArea* OptionsText = nullptr;
  KGTextArea* CourseRecordsText = nullptr;
  KGTextArea* TableHelpText = nullptr;
  KGTextArea* MusicTrackNameText = nullptr;
  KGTextArea* CourseSelectTitle = nullptr;
  KGTextArea* CreditsText = nullptr;
  KGTextArea* EndingText = nullptr;
  KGTextArea* InstructionsTitle = nullptr;

  // Direct3D only; null with DirectDraw, whose effects draw from the surfaces.
  KGDirect3DTexture* ArrowTextures[7] = {};
  KGDirect3DTexture* PlanetTextures[5] = {};
  KGDirect3DTexture* StarTextures[6] = {};
  KGDirect3DTexture* SnowflakeTexture = nullptr;
  KGDirect3DTexture* CausticsTextures[32] = {};
  KGDirect3DTexture* LightBeamTexture = nullptr;
};

extern ScreenObjects Screens;

// The start-up's steps, each answering the first failure it met.
// Surface 5 and the overlay that shows it while the rest loads.
KGError CreateLoadingPicture();
KGError LoadFonts();
// The screen tint and the maker logo.
KGError CreatePermanentEffects();
KGError CreateScreenOverlaysAndTexts();
// Hides every screen's objects, as the screens' hide operations leave them.
void HideAllScreens();
// Direct3D mode only: the effect textures, cut from the loaded surfaces.
KGError CreateEffectTextures();
// Surface 40, the course icons, kept after the other surfaces are freed.
KGError LoadIconSurface();
// Drops the texture pointers once the engine that owned them is gone.
void ForgetEngineObjects();
