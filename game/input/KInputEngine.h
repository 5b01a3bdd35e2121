// The input engine: the devices found, the game's actions with their bound
// controls, and the rules for binding; Update reads the devices and hands
// each event to the handler of its action. Implementations supply the
// devices and the dispatch (KInputEngineDI.h).
#pragma once

#include "engine/templates/KTVector.h"
#include "engine/templates/KTVectorP.h"
#include "game/input/KIAction.h"
#include "game/input/KIController.h"
#include "game/input/KInputTypes.h"

class KInputEngine {
 public:
  virtual KIAction* CreateAction(int id, const char* name) = 0;
  // Configures the controllers an action's bindings (or one binding) name;
  // does nothing while the engine is not running.
  virtual bool Reconfigure(KIAction* action, KIControlBinding* binding) = 0;

  KInputEngine();
  virtual ~KInputEngine();
  KInputEngine(const KInputEngine&) = delete;
  KInputEngine& operator=(const KInputEngine&) = delete;

  virtual bool Initialize();
  virtual bool Start();
  virtual bool Stop();
  // Takes ownership of the binding in every case.
  virtual bool AssignControl(int actionIndex, int key, KIControlBinding* binding);
  virtual bool Update();

  void SetErrorText(const char* text);
  // Failures of the engine, its controllers and actions go to the error
  // sink's text (the engine itself unless changed).
  void ReportError(const char* text) { errorSink_->SetErrorText(text); }
  const char* GetErrorText() const { return errorText_; }
  void SetAxisRange(int x, int y);
  void SetSingleDevicePerType(bool single) { singleDevicePerType_ = single; }
  KIAction* AddAction(int id, const char* name);
  int FindAction(int id);
  int FindFreeController(KIControllerType type);
  KIController* GetController(int index);

  bool IsInitialized() const { return initialized_; }
  bool IsRunning() const { return running_; }
  int GetExtentX() const { return extentX_; }
  int GetExtentY() const { return extentY_; }
  int GetNumActions() const { return actions_ != nullptr ? actions_->itemCount : 0; }
  KIAction* GetAction(int index) { return actions_ != nullptr ? actions_->Get(index) : nullptr; }
  int GetNumControllers() const { return controllers_ != nullptr ? controllers_->itemCount : 0; }

 protected:
  // The controller, for an index that names one, configured again while
  // the engine runs: before Start bindings are only stored.
  void ConfigureIfRunning(int controllerIndex);
  void DeleteControllers();

  bool initialized_ = false;
  bool running_ = false;
  bool singleDevicePerType_ = false;
  KTVectorP<KIController*>* controllers_ = nullptr;
  KTVectorP<KIAction*>* actions_ = nullptr;
  KTVector<int> acceptedControllerTypes_{4, VectorSortNone};

 private:
  bool RefuseUnlessInitialized();
  bool NamesSameControl(const KIControlBinding& a, const KIControlBinding& b);
  void RemoveConflicts(int actionIndex, int key, const KIControlBinding& binding);

  char* errorText_ = nullptr;
  KInputEngine* errorSink_;
  int extentX_ = 0;
  int extentY_ = 0;
};
