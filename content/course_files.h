// Writes tile sets and levels through the engine's own document classes.
// Their Huffman coder tries block sizes through fixed file names in the
// current directory, so every write here runs under one lock, and the
// generator sets the current directory to a scratch folder first.
#pragma once

#include <string>

#include "content/course_art.h"
#include "content/course_levels.h"

namespace content {

void writeTileSet(int course, const CourseArt& art, const std::string& path);
void writeLevel(const LevelPlan& plan, const std::string& path);

// A course's tile set and its three levels, below the data folder.
void writeCourse(int course, const std::string& dataFolder);
void writeFrontEndLevel(const std::string& dataFolder);

// The scratch folder for the coder's trial files: beside the data folder,
// never in it.
std::string encoderScratchFolder(const std::string& dataFolder);

}  // namespace content
