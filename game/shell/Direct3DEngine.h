// The running engine as the Direct3D back end, for the steps that only that
// back end has.
#pragma once

class KGraphicsEngineDirect3D;

// Null without an engine or while the DirectDraw back end runs.
KGraphicsEngineDirect3D* RunningDirect3DEngine();
