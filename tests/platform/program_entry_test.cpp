// The platform's main, run as a separate program with chosen arguments.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace {

// Runs the probe program through the shell and compares what it printed and returned. The
// arguments are appended as they stand, so the shell splits and unquotes them, and the joined
// command line comes back both as bracketed text and as its length in the exit code.
struct ProbeRun {
  std::string output;
  int exitCode;
};

ProbeRun RunProbe(const std::string& arguments) {
  const std::string command = std::string(PROGRAM_ENTRY_PROBE) + " " + arguments;
  FILE* pipe = popen(command.c_str(), "r");
  ProbeRun run{"", -1};
  if (pipe == nullptr) {
    return run;
  }
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
    run.output += buffer;
  }
  const int status = pclose(pipe);
  // An exit status keeps only eight bits, so command lines in the table must stay below 256
  // characters.
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

TEST(ProgramEntryTest, WinMainGetsTheArgumentsJoinedWithSingleBlanks) {
  struct Case {
    const char* arguments;  // as the shell splits them
    const char* commandLine;
  };
  // An empty argument still gets its separators: "-2d", "" and "-full" join with two blanks, 10
  // characters in all.
  const Case cases[] = {
      {"", ""},
      {"-2d", "-2d"},
      {"-3d -WIN -nosound", "-3d -WIN -nosound"},
      {"-2d '' -full", "-2d  -full"},
      {"'-win\t-noaa'", "-win\t-noaa"},
  };
  for (const Case& c : cases) {
    const ProbeRun run = RunProbe(c.arguments);
    std::string expected = "[";
    expected.append(c.commandLine).append("] instance ok, previous none, show 1\n");
    EXPECT_EQ(run.output, expected) << c.arguments;
    EXPECT_EQ(run.exitCode, static_cast<int>(std::string(c.commandLine).size())) << c.arguments;
  }
}

}  // namespace
