/*
 * Writes time-stamped entries to a log file and carries the path that ends the program on a fatal
 * error. `OpenLog` sets both the file and the start time that `WriteLog` measures from, so it has
 * to run first; without an open file, entries are dropped. The fatal functions all end in
 * `FatalError`.
 */
#include "game/shell/ErrorLog.h"

#include <cstring>

#include "game/shell/GameState.h"
#include "game/shell/Startup.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/message_box.h"
#include "platform/win_messages.h"

namespace {

// The width of "%10.3f seconds - ", under which continuation lines start.
constexpr const char* kContinuationIndent = "                     ";

// Empty text gives one empty line, and text ending in a newline gives a last line holding only the
// indent.
void WriteLines(FILE* file, const char* text) {
  const char* line = text;
  for (bool first = true;; first = false) {
    const char* end = std::strchr(line, '\n');
    const std::size_t length = end ? static_cast<std::size_t>(end - line) : std::strlen(line);
    if (!first) std::fputs(kContinuationIndent, file);
    std::fwrite(line, 1, length, file);
    std::fputc('\n', file);
    if (!end) return;
    line = end + 1;
  }
}

}  // namespace

void OpenLog() {
  Game.LogFile = platform::OpenFile("ErrorLog.txt", "wt");
  Game.StartTime = timeGetTime();
}

void CloseLog() {
  if (Game.LogFile != nullptr) std::fclose(Game.LogFile);
  Game.LogFile = nullptr;
}

void WriteLog(const char* text) {
  FILE* file = Game.LogFile;
  if (!file) return;
  // Unsigned subtraction stays right when the millisecond counter wraps past its 32 bits.
  const std::uint32_t elapsed = timeGetTime() - Game.StartTime;
  std::fprintf(file, "%10.3f seconds - ", static_cast<double>(elapsed) / 1000.0);
  // An entry without text still ends its line, so the next one starts afresh.
  WriteLines(file, TextOrEmpty(text));
}

void LogError(KGError error) {
  if (error.IsError()) WriteLog(error.GetErrorMessage());
}

// `text` and `caption` are read again after the shutdown, so neither may point into memory that it
// frees.
void FatalError(const char* text, const char* caption) {
  WriteLog(text);
  ShutdownGame(false);
  MessageBoxA(nullptr, text, caption, MB_OK);
  PostQuitMessage(0);
}

void FatalKGError(KGError error) { FatalError(TextOrEmpty(error.GetErrorMessage()), error.ErrorTypeText()); }

bool CheckFatal(KGError error) {
  if (!error.IsError()) return false;
  FatalKGError(error);
  return true;
}

const char* TextOrEmpty(const char* text) { return text ? text : ""; }
