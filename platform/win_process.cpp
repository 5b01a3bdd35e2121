/*
 * Starts programs, copies files and answers where the running program and the Windows folder are,
 * on top of POSIX calls. Failures go through Fail, which stores an errno value as the last error
 * and gives 0 or FALSE. CreateProcessA splits the command line, resolves the program and folder,
 * prepares all strings, then forks and learns through a pipe whether the exec worked. Its two
 * handles are heap records that CloseHandle frees. The Windows folder is a temporary one, made at
 * the first request and kept in a static string for the rest of the process.
 */
#include "platform/win_process.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string_view>

#include "platform/file_system.h"

extern char** environ;

namespace {

std::string& WindowsFolder() {
  static std::string folder;
  return folder;
}

std::string RunningProgramPath() {
  std::error_code error;
  const std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::string() : path.string();
}

BOOL Fail(int error) {
  SetLastError(static_cast<DWORD>(error));
  return FALSE;
}

// Copies the whole text when it fits; otherwise what fits, terminated.
DWORD CopyOut(const std::string& text, LPSTR buffer, DWORD size) {
  // The count leaves out the terminator: seven characters into a buffer of 5 give four characters,
  // a zero and the answer 4.
  if (buffer == nullptr || size == 0) return 0;
  const std::size_t copied = std::min<std::size_t>(text.size(), size - 1);
  std::memcpy(buffer, text.data(), copied);
  buffer[copied] = '\0';
  return static_cast<DWORD>(copied);
}

// Accepts "C:", "C:\" and "C:/", but not "C:\dir"; CreateProcessA turns such a root into "/".
bool IsDriveRoot(std::string_view folder) {
  return folder.size() >= 2 && folder.size() <= 3 && folder[1] == ':' &&
         (folder.size() == 2 || folder[2] == '\\' || folder[2] == '/');
}

// The block is a run of zero-terminated strings closed by an empty one: "A=1", "B=2", "" gives two
// variables. Without the closing empty string the loop would read past the block.
std::vector<std::string> EnvironmentOf(const char* block) {
  std::vector<std::string> variables;
  for (const char* at = block; *at != '\0'; at += std::strlen(at) + 1) variables.emplace_back(at);
  return variables;
}

// write may take just part of the data, so the loop goes on from where it stopped. A result of 0
// is a failure, or the loop might never end.
bool WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t written = write(fd, data, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

bool CopyContents(int from, int to) {
  char buffer[1 << 16];
  for (;;) {
    const ssize_t got = read(from, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) return true;
    if (!WriteAll(to, buffer, static_cast<std::size_t>(got))) return false;
  }
}

struct ProcessRecord {
  pid_t pid;
};

}  // namespace

namespace platform {

// Blanks separate words unless quoted, and an unclosed quote runs to the end of the line.
// Backslashes are special just before a quote: each pair gives one, and an odd one left over makes
// the quote literal. So a\\"b c" becomes the single word a\b c, while C:\dir\file stays as it is.
std::vector<std::string> SplitCommandLine(const char* commandLine) {
  std::vector<std::string> words;
  const std::string_view line = commandLine == nullptr ? std::string_view() : commandLine;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i == line.size()) break;
    std::string word;
    bool quoted = false;
    for (; i < line.size() && (quoted || (line[i] != ' ' && line[i] != '\t')); ++i) {
      std::size_t backslashes = 0;
      while (i < line.size() && line[i] == '\\') {
        ++backslashes;
        ++i;
      }
      if (i < line.size() && line[i] == '"') {
        word.append(backslashes / 2, '\\');
        if (backslashes % 2 == 1) {
          word += '"';
        } else {
          quoted = !quoted;
        }
      } else {
        word.append(backslashes, '\\');
        // The run of backslashes may have ended at the end of the line or at a separating blank.
        // Leaving here avoids reading past the end and keeps the blank out of the word.
        if (i == line.size() || (!quoted && (line[i] == ' ' || line[i] == '\t'))) break;
        word += line[i];
      }
    }
    // An empty word is kept, so "" on the command line passes an empty argument.
    words.push_back(std::move(word));
  }
  return words;
}

}  // namespace platform

DWORD GetModuleFileNameA(HMODULE module, LPSTR buffer, DWORD size) {
  if (module != nullptr) return Fail(EINVAL);
  const std::string path = RunningProgramPath();
  if (path.empty()) return Fail(errno);
  const DWORD copied = CopyOut(path, buffer, size);
  // A cut path is reported by answering the full buffer size: 20 characters into a buffer of 10
  // store 9 and answer 10.
  if (copied < path.size()) {
    SetLastError(ENAMETOOLONG);
    return size;
  }
  return copied;
}

UINT GetWindowsDirectoryA(LPSTR buffer, UINT size) {
  std::string& folder = WindowsFolder();
  if (folder.empty()) {
    const char* temporary = getenv("TMPDIR");
    std::string pattern(temporary != nullptr && *temporary != '\0' ? temporary : "/tmp");
    pattern += "/windows_XXXXXX";
    // mkdtemp replaces the X characters in place, so the string holds the real name afterwards.
    // The static is set after success, so a failed call is tried again next time.
    if (mkdtemp(pattern.data()) == nullptr) return Fail(errno);
    folder = pattern;
  }
  // The answer includes the terminator when the buffer is too small and leaves it out after a
  // copy. A folder of 19 characters answers 20 for a size of 19, and 19 for a size of 20.
  if (buffer == nullptr || size <= folder.size()) return static_cast<UINT>(folder.size() + 1);
  return CopyOut(folder, buffer, size);
}

BOOL CopyFileA(LPCSTR from, LPCSTR to, BOOL failIfExists) {
  if (from == nullptr || to == nullptr) return Fail(EINVAL);
  const std::string source = platform::ResolvePath(from, false);
  const std::string target = platform::ResolvePath(to, true);
  if (source.empty() || target.empty()) return Fail(ENOENT);
  const int in = open(source.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return Fail(errno);
  const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (failIfExists ? O_EXCL : O_TRUNC);
  const int out = open(target.c_str(), flags, S_IRWXU);
  if (out < 0) {
    const int error = errno;
    close(in);
    return Fail(error);
  }
  // The mode given to open is cut by the umask and ignored for an existing file, so it is set
  // again here.
  const bool copied = CopyContents(in, out) && fchmod(out, S_IRWXU) == 0;
  // Saved at once, because the close calls below may change errno. Closing the target is checked
  // too, as a write error can surface there.
  const int error = errno;
  close(in);
  const bool closed = close(out) == 0;
  return copied && closed ? TRUE : Fail(copied ? errno : error);
}

void GetStartupInfoA(STARTUPINFOA* info) {
  if (info == nullptr) return;
  *info = STARTUPINFOA{};
  info->cb = sizeof(STARTUPINFOA);
}

BOOL CreateProcessA(LPCSTR applicationName, LPSTR commandLine, SECURITY_ATTRIBUTES*, SECURITY_ATTRIBUTES*, BOOL,
                    DWORD, LPVOID environment, LPCSTR currentDirectory, STARTUPINFOA*,
                    PROCESS_INFORMATION* processInformation) {
  if (applicationName != nullptr || processInformation == nullptr) return Fail(EINVAL);
  const std::vector<std::string> words = platform::SplitCommandLine(commandLine);
  if (words.empty()) return Fail(EINVAL);
  std::string folder;
  if (currentDirectory != nullptr) {
    folder = IsDriveRoot(currentDirectory) ? "/" : platform::ResolvePath(currentDirectory, false);
    if (folder.empty()) return Fail(ENOENT);
  }
  const std::string program = platform::ResolvePath(words[0].c_str(), false);
  std::vector<char*> arguments;
  std::vector<std::string> argumentTexts = words;
  // A program that cannot be resolved keeps its original word, and execve then reports the error.
  // The texts must be final before the pointers are taken, since they point into these strings.
  if (!program.empty()) argumentTexts[0] = program;
  for (std::string& word : argumentTexts) arguments.push_back(word.data());
  arguments.push_back(nullptr);
  std::vector<std::string> variables =
      environment != nullptr ? EnvironmentOf(static_cast<const char*>(environment)) : std::vector<std::string>();
  std::vector<char*> variablePointers;
  for (std::string& variable : variables) variablePointers.push_back(variable.data());
  variablePointers.push_back(nullptr);
  // A given block replaces the parent's environment entirely; nothing is merged.
  char* const* envp = environment != nullptr ? variablePointers.data() : environ;

  // The child reports a failed start through a pipe that closes on exec.
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) return Fail(errno);
  const pid_t child = fork();
  if (child < 0) {
    const int error = errno;
    close(report[0]);
    close(report[1]);
    return Fail(error);
  }
  // Everything that needs memory was prepared before the fork, so the child makes just system
  // calls. It leaves with _exit, which skips the parent's exit handlers and buffered output.
  if (child == 0) {
    close(report[0]);
    if (folder.empty() || chdir(folder.c_str()) == 0) execve(arguments[0], arguments.data(), envp);
    const int error = errno;
    WriteAll(report[1], reinterpret_cast<const char*>(&error), sizeof error);
    _exit(127);
  }
  // The parent's own write end has to go first, or the read below would never see the end of the
  // pipe. A successful exec gives 0 bytes, a failed chdir or execve one whole int.
  close(report[1]);
  int childError = 0;
  ssize_t got;
  do got = read(report[0], &childError, sizeof childError);
  while (got < 0 && errno == EINTR);
  close(report[0]);
  if (got == sizeof childError) return Fail(childError);
  // Each handle gets its own record, because the caller closes both and CloseHandle deletes what
  // it is given.
  processInformation->hProcess = reinterpret_cast<HANDLE>(new ProcessRecord{child});
  processInformation->hThread = reinterpret_cast<HANDLE>(new ProcessRecord{child});
  processInformation->dwProcessId = static_cast<DWORD>(child);
  processInformation->dwThreadId = static_cast<DWORD>(child);
  return TRUE;
}

// Frees just the record: the child is neither waited for nor stopped.
BOOL CloseHandle(HANDLE handle) {
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return Fail(EINVAL);
  delete reinterpret_cast<ProcessRecord*>(handle);
  return TRUE;
}
