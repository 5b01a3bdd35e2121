// Writes the install-log seed corpus: well-formed logs and the hostile
// entries the uninstaller must refuse.
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "tests/uninstall/install_log_writer.h"

namespace {

using install_log_test::LogContents;

// Empty bytes mean that the encoder refused the items; no file is written then.
bool Write(const std::string& name, const LogContents& log) {
  const install_log_test::Bytes bytes = install_log_test::EncodeItems(install_log_test::ItemsOf(log));
  return !bytes.empty() && install_log_test::WriteBytesTo(name, bytes);
}

}  // namespace

int main(int argc, char** argv) {
  std::error_code error;
  if (argc == 2) std::filesystem::create_directories(argv[1], error);
  // Moves into the target folder, so the bare names below, and the encoder's scratch file, land
  // there.
  if (argc == 2 && !error) std::filesystem::current_path(argv[1], error);
  if (argc != 2 || error) {
    std::fprintf(stderr, "usage: install_log_seeds <folder>\n");
    return 1;
  }
  using install_log_test::StandardLog;
  bool ok = true;
  // The &= still calls Write after a failure, so one bad seed does not hold back the others.
  ok &= Write("plain.log", StandardLog("Game", "/fuzz/program", {"game.bin", "data\\level.dat"}, {"data"}));
  ok &= Write("empty_lists.log", StandardLog("Game", "/fuzz/program", {}, {}));
  // From /fuzz/program, "a/../../b" enters one folder and climbs two, ending at /fuzz/b.
  ok &= Write("parent_climb.log", StandardLog("Game", "/fuzz/program", {"../../etc/passwd", "a/../../b"}, {".."}));
  // With its backslashes read as slashes, the second file shares the text "/fuzz/program" but lies
  // in another folder, which a bare prefix comparison would miss.
  ok &= Write("absolute.log", StandardLog("Game", "/fuzz/program", {"/etc/passwd", "\\fuzz\\programx\\a"}, {"/"}));
  ok &= Write("control.log", StandardLog("Game", "/fuzz/program", {"a\nb", "\x7f"}, {"./."}));
  LogContents later = StandardLog("Game", "/fuzz/program", {"x"}, {});
  later.laterGroups = {{install_log_test::Text("ignored"), install_log_test::Text("too")}};
  ok &= Write("later_groups.log", later);
  return ok ? 0 : 1;
}
