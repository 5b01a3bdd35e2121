// The game's error log "ErrorLog.txt" and its fatal-error path. Every failure
// the game notices is written here with the time since start; the failures it
// cannot survive also shut the game down, tell the user and end the loop.
#pragma once

#include "engine/core/KGError.h"

// Opens "ErrorLog.txt" afresh and starts its clock; when the file cannot be
// made, logging is silently off.
void OpenLog();
void CloseLog();

// Appends one entry: the seconds since `Game.StartTime`, then the text, each
// further line of it indented under the first. Does nothing while no log is
// open.
void WriteLog(const char* text);

// Logs the error's message when it holds a failure.
void LogError(KGError error);

// Logs the text, shuts the game down, shows a box and ends the message loop.
void FatalError(const char* text, const char* caption);

// `FatalError` with the error's message and type text.
void FatalKGError(KGError error);

// True, after the fatal path, when the error holds a failure.
bool CheckFatal(KGError error);

// The text to format for a "%s" whose argument may be null.
const char* TextOrEmpty(const char* text);
