/*
 * Builds the game as a list of steps run in order and takes it down again in an order set by who
 * uses whom. Each step reads and fills the shared `Game` and `Screens` objects, so later steps
 * rely on what earlier ones left there. The first step that returns false stops the run without
 * undoing anything, and the caller is expected to call ShutdownGame. The same list serves the
 * first start and the rebuild on another back end; the flag passed to each step tells them apart.
 */
#include "game/shell/Startup.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>

#include "engine/direct3d/KGraphicsEngineDirect3D.h"
#include "engine/directdraw/KGraphicsEngineDirectDraw.h"
#include "engine/core/KGOverlay.h"
#include "engine/templates/KGeometry.h"
#include "game/audio/KAudioEngine.h"
#include "game/effects/EffectRegistration.h"
#include "game/input/KInputEngine.h"
#include "game/play/Actor.h"
#include "game/play/AmbientActor.h"
#include "game/play/BonePickup.h"
#include "game/play/CourseSetUp.h"
#include "game/play/EffectSprite.h"
#include "game/play/Enemy.h"
#include "game/play/Hero.h"
#include "game/play/ObjectTemplates.h"
#include "game/play/SpecialTiles.h"
#include "game/play/Sprites.h"
#include "game/play/TileSets.h"
#include "engine/core/KGTextArea.h"
#include "game/shell/CourseSelect.h"
#include "game/shell/Direct3DEngine.h"
#include "game/shell/EndingCredits.h"
#include "game/shell/ErrorLog.h"
#include "game/shell/HighScoreTable.h"
#include "game/shell/HighScores.h"
#include "game/shell/InitialsEntry.h"
#include "game/shell/GameState.h"
#include "game/shell/InputActions.h"
#include "game/shell/Instructions.h"
#include "game/shell/Menus.h"
#include "game/shell/ScreenObjects.h"
#include "game/shell/Settings.h"
#include "game/shell/StartupAudio.h"
#include "game/shell/SourceGraphics.h"
#include "game/shell/StartupSteps.h"
#include "platform/com.h"
#include "platform/timer_period.h"
#include "platform/win_window.h"

namespace {

constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;
constexpr int kLoadingPictureSurface = 5;
constexpr int kQuitting = 11;
constexpr const char* kFatalCaption = "Fatal Error";

KGraphicsEngineInit EngineSettings() {
  KGraphicsEngineInit settings;
  settings.width = kScreenWidth;
  settings.height = kScreenHeight;
  settings.colorDepth = 32;
  settings.refreshRate = static_cast<int>(Game.RefreshRate);
  // SaveConfig refreshes this flag after each full-screen toggle, so a rebuilt engine comes up in
  // the mode the player last used.
  settings.fullScreen = Game.FullScreen;
  settings.backSurfaceAtEngineResolution = true;
  settings.showCursor = false;
  settings.performanceCounters = false;
  return settings;
}

KGDirect3DInit Direct3DSettings() {
  KGDirect3DInit settings;
  settings.window = Game.MainWindow;
  settings.dynamicLevels = true;
  settings.tileBorderSize = 1;
  settings.forceSmoothScrolling = false;
  settings.verticalSync = Game.VerticalSync;
  settings.antiAliasing = Game.AntiAliasing;
  settings.antiAliasLevelsOnly = true;
  settings.depthBuffer = false;
  settings.stencil = false;
  return settings;
}

KGDirectDrawInit DirectDrawSettings() {
  KGDirectDrawInit settings;
  settings.window = Game.MainWindow;
  settings.systemMemorySurfaces = 1;
  return settings;
}

// One attempt with the back end `Game.Acceleration3D` names.
KGError TryCreateEngine() {
  // `Game.Engine` is set before Initialize runs, so after a failure the caller still has the
  // object to delete.
  if (Game.Acceleration3D) {
    Game.Engine = new KGraphicsEngineDirect3D(Direct3DSettings());
  } else {
    Game.Engine = new KGraphicsEngineDirectDraw(DirectDrawSettings());
  }
  KGraphicsEngineInit settings = EngineSettings();
  return Game.Engine->Initialize(&settings);
}

// A first start tries the other back end once when the chosen one fails; a
// re-initialisation tries only the chosen one.
bool CreateEngine(bool reinitialise) {
  // With 3D chosen on a first start, a failure is logged and the flag flips to DirectDraw for the
  // second attempt. If that fails too, the flag has flipped back to 3D and the second error is the
  // one shown. A rebuild makes one attempt and leaves the flag flipped after a failure.
  const int attempts = reinitialise ? 1 : 2;
  KGError error;
  for (int attempt = 0; attempt < attempts; ++attempt) {
    error = TryCreateEngine();
    if (!error.IsError()) return true;
    WriteLog(error.GetErrorMessage());
    delete Game.Engine;
    Game.Engine = nullptr;
    Game.Acceleration3D = !Game.Acceleration3D;
  }
  FatalKGError(error);
  return false;
}

// ShutdownGame undoes both calls. Windows wants timeEndPeriod to be given the same value as
// timeBeginPeriod, so the 1 must change in both places.
bool StartComAndTimer(bool) {
  CoInitialize(nullptr);
  timeBeginPeriod(1);
  return true;
}

bool CreateMainViewPort(bool) {
  // The rectangle names its last pixels, 639 and 479, while the size is passed as 640 and 480.
  return !CheckFatal(Game.Engine->CreateViewPort(0, CreateRECT(0, 0, kScreenWidth - 1, kScreenHeight - 1),
                                                 kScreenWidth, kScreenHeight, false));
}

// Two things are needed: the texture stage must offer the bump-mapping operation, and the adapter
// must accept V8U8 textures alongside an X8R8G8B8 display format. Either one alone is not enough.
bool DeviceSupportsBumpMapping(KGraphicsEngineDirect3D* engine) {
  const D3DCAPS9* caps = engine->GetD3DCaps();
  if ((caps->TextureOpCaps & D3DTEXOPCAPS_BUMPENVMAP) == 0) return false;
  IDirect3D9* direct3d = engine->GetD3DObjects()->GetDirect3D();
  return direct3d->CheckDeviceFormat(caps->AdapterOrdinal, caps->DeviceType, D3DFMT_X8R8G8B8, 0, D3DRTYPE_TEXTURE,
                                     D3DFMT_V8U8) == D3D_OK;
}

bool DetectBumpMapping(bool) {
  // Cleared first because a rebuild may go from Direct3D to DirectDraw, where no Direct3D engine
  // is found and the old answer would otherwise stay.
  Game.BumpMappingSupported = false;
  if (KGraphicsEngineDirect3D* engine = RunningDirect3DEngine()) {
    Game.BumpMappingSupported = DeviceSupportsBumpMapping(engine);
  }
  return true;
}

// The picture stays on screen while the long steps after it run.
bool ShowLoadingPicture(bool) {
  if (CheckFatal(CreateLoadingPicture())) return false;
  // One frame is driven by hand, since the start-up steps do not return to the frame loop. Hiding
  // the picture after DrawFrame does not change what is already on the display; it keeps the
  // picture out of the next frame drawn.
  Game.Engine->SetTime(0);
  Game.Engine->UpdateFrame();
  Game.Engine->Interpolate(1.0f);
  Game.Engine->DrawFrame();
  Screens.LoadingPicture->SetVisibility(false);
  return true;
}

bool CreateTileCollision(bool) {
  Game.TileCollisionManager = new KTileCollisionManager(Game.Engine);
  // Actors share these two pointers, so this must run before an actor is created, and ShutdownGame
  // deletes the actors before either service.
  Actor::SetServices(Game.Engine, Game.TileCollisionManager);
  return true;
}

// Each list owns its actors.
bool CreateActorLists(bool) {
  Game.BoneList = new KTLinkedP<BonePickup*>(DefaultDeleteObject, false, true);
  Game.EnemyList = new KTVectorP<Enemy*>(100, DefaultDeleteObject, VectorSortNone);
  Game.EffectList = new KTLinkedP<EffectSprite*>(DefaultDeleteObject, false, true);
  Game.TileEffectList = new KTLinkedP<EffectSprite*>(DefaultDeleteObject, false, true);
  Game.AmbientList = new KTLinkedP<AmbientActor*>(DefaultDeleteObject, false, true);
  return true;
}

bool CreateRecordTables(bool) {
  CreateHighScoreTables();
  CreateHighScoreRows();
  return true;
}

bool ReadHighScores(bool) {
  // A damaged score file is logged and start-up goes on, so it cannot keep the game from running.
  // The tables were made in the step before.
  if (!LoadHighScores()) WriteLog("Corrupt High Scores File Encountered: Delete File");
  return true;
}

bool LoadPictures(bool) {
  if (LoadSourceGraphics()) return true;
  FatalError("Failure To Load Source Graphics", kFatalCaption);
  return false;
}

// Runs after the pictures are loaded because sprites are cut from those surfaces, and the
// templates are defined once the sprites are.
bool LoadSprites(bool) {
  if (!DefineSprites()) {
    FatalError("Failure To Load Sprites", kFatalCaption);
    return false;
  }
  if (!DefineObjectTemplates()) {
    FatalError("Failure To Create Object Templates", kFatalCaption);
    return false;
  }
  return true;
}

bool LoadAllFonts(bool) { return !CheckFatal(LoadFonts()); }

bool LoadAllTileSets(bool) { return LoadTileSets(); }

bool RegisterHookAndEffects(bool) {
  // The back end is settled by now, including a fallback in CreateEngine, so the running flag
  // decides here and not the option.
  Game.Engine->RegisterDrawTileFunc(
      KGDrawTileFunc(Game.Acceleration3D ? &DrawSpecialTileDirect3D : &DrawSpecialTileDirectDraw));
  RegisterEffectTypes(Game.Acceleration3D);
  return true;
}

bool CreateEffects(bool) { return !CheckFatal(CreatePermanentEffects()); }

bool CreateScreens(bool) { return !CheckFatal(CreateScreenOverlaysAndTexts()); }

bool WriteOptionTexts(bool) {
  // Each setter is handed the value already stored, so the options stay the same and their texts
  // get filled in. The text areas must exist, which is why this follows the step that creates
  // them.
  SetAccessibleMenusOption(Game.AccessibleMenus);
  SetAcceleration3DOption(Game.Acceleration3DOption);
  SetRefreshRateText(static_cast<int>(Game.RefreshRate));
  SetMusicVolumeOption(Game.MusicVolume);
  SetSoundVolumeOption(Game.SoundVolume);
  SelectMusicTrack(Game.SelectedMusicTrack);
  SetEffectsLevelText(Game.EffectsLevel);
  SetSmoothScrollingOption(Game.SmoothScrolling);
  SetFramerateCapOption(Game.FramerateCap);
  return true;
}

// Leaves no screen showing, so whoever called InitializeGame has to bring one up.
bool HideScreens(bool) {
  HideAllScreens();
  ShowMainMenu(false);
  ShowOptionsMenu(false);
  ShowCourseSelect(false);
  for (KGOverlay* letter : Screens.TitleLetters) letter->SetVisibility(false);
  Screens.CreditsText->SetVisibility(false);
  ShowEndingCredits(false);
  ShowInstructions(false);
  ShowHighScoreTable(false);
  ShowInitialsEntry(false);
  return true;
}

bool CancelGammaFade(bool) {
  Game.Engine->CreateGammaFade(0.0f, nullptr);
  return true;
}

// The textures keep their own copies, so the memory surfaces can go.
bool CreateTextures(bool) {
  KGraphicsEngineDirect3D* engine = RunningDirect3DEngine();
  // DirectDraw has no textures to make, so the step succeeds there and the surfaces stay loaded.
  if (engine == nullptr) return true;
  if (CheckFatal(CreateEffectTextures())) return false;
  engine->FreeAllSurfaces();
  return true;
}

bool LoadIcons(bool) { return !CheckFatal(LoadIconSurface()); }

// The order matters. The engine comes before all that draws or loads, the record tables before the
// scores read into them, and the texts before the options written on them. The icons come after
// the textures because FreeAllSurfaces would otherwise throw their surface away.
const StartupStep kSteps[] = {
    {"COM and timer", StartComAndTimer},
    {"engine", CreateEngine},
    {"viewport", CreateMainViewPort},
    {"bump mapping", DetectBumpMapping},
    {"loading picture", ShowLoadingPicture},
    {"tile collision", CreateTileCollision},
    {"pictures", LoadPictures},
    {"sprites", LoadSprites},
    {"fonts", LoadAllFonts},
    {"tile sets", LoadAllTileSets},
    {"input", [](bool) { return StartInputEngine(); }},
    {"sounds", [](bool) { return StartAudio(); }},
    {"actor lists", CreateActorLists},
    {"record tables", CreateRecordTables},
    {"high scores", ReadHighScores},
    {"draw hook and effect types", RegisterHookAndEffects},
    {"permanent effects", CreateEffects},
    {"overlays and texts", CreateScreens},
    {"option texts", WriteOptionTexts},
    {"hidden screens", HideScreens},
    {"gamma fade", CancelGammaFade},
    {"textures", CreateTextures},
    {"icons", LoadIcons},
};

// Takes the pointer by reference so that the caller's own variable becomes null. Deleting null
// does nothing, which lets ShutdownGame run on a half-built game or a second time.
template <typename T>
void DeleteAndClear(T*& object) {
  delete object;
  object = nullptr;
}

}  // namespace

std::span<const StartupStep> StartupSteps() { return kSteps; }

// Objects built before a failed step stay in `Game`.
bool InitializeGame(bool reinitialise) {
  for (const StartupStep& step : kSteps) {
    if (!step.run(reinitialise)) return false;
  }
  return true;
}

void ShutdownGame(bool keepAudio) {
  // Users go before what they use: course data, input and actors first, then the collision
  // manager, then the engine. Moving the engine up would leave actors and lists pointing at freed
  // objects while they are destroyed.
  ForgetCourseSetUp();
  // The fade is lifted while there is still an engine to ask, so a shutdown in the middle of a
  // fade to black does not end on a dark picture.
  if (Game.Engine != nullptr) Game.Engine->CreateGammaFade(0.0f, nullptr);
  DeleteAndClear(Game.InputEngine);
  Game.AltHeld = false;
  Game.EnterHeld = false;
  // A rebuild keeps the audio engine with its loaded sounds.
  if (!keepAudio) DeleteAndClear(Game.AudioEngine);
  DeleteAndClear(Game.CurrentHero);
  DeleteAndClear(Game.ScreenHero);
  DeleteAndClear(Game.EndingActor);
  DeleteHighScoreTables();
  DeleteMarkerLists();
  DeleteAndClear(Game.BoneList);
  DeleteAndClear(Game.EnemyList);
  DeleteAndClear(Game.EffectList);
  DeleteAndClear(Game.TileEffectList);
  DeleteAndClear(Game.AmbientList);
  // The engine that owns the snowfall goes next.
  Game.CourseSnowfall = nullptr;
  DeleteAndClear(Game.TileCollisionManager);
  DeleteAndClear(Game.Engine);
  if (Game.MainWindow != nullptr) ShowWindow(Game.MainWindow, SW_HIDE);
  timeEndPeriod(1);
  CoUninitialize();
  // The pointers to overlays and texts refer to objects that went with the engine, so they are
  // dropped before anything can test or use them.
  ForgetEngineObjects();
  // The engine took the ending's pictures with it.
  std::fill(std::begin(Game.EndingPictures), std::end(Game.EndingPictures), nullptr);
  Game.SphereBuffer = nullptr;
  // Set for a rebuild as well as for quitting, so code that carries on afterwards must choose a
  // screen again.
  Game.ScreenMode = kQuitting;
}

[[noreturn]] void OnTerminate() {
  // The log is closed last so that the shutdown can still write to it. A terminate handler must
  // not return, hence the abort.
  ShutdownGame(false);
  CloseLog();
  std::abort();
}
