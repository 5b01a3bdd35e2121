// Writing a small file so that a failure at any point leaves the previous
// file as it was: the bytes go to a temporary file beside it, which then
// takes its place in one step.
#pragma once

#include <cstddef>
#include <cstdio>
#include <functional>

// False when the temporary file cannot be written whole or cannot take the
// file's place; no temporary file is left behind either way.
bool WriteFileAtomically(const char* windowsPath, const void* bytes, std::size_t size);

// The same with the content written by `write` into the open temporary file;
// its false counts as a failed write.
bool WriteFileAtomically(const char* windowsPath, const std::function<bool(FILE*)>& write);
