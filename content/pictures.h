// Every picture and font the generator writes, as a list of jobs: a path
// below the data folder, the pixel format, and the function that paints it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "content/canvas.h"
#include "content/lettering.h"

namespace content {

enum class PixelFormat { Rgb, Rgba };

struct PictureJob {
    std::string path;  // relative to the data folder; ".pcx" or ".png"
    PixelFormat format;
    std::function<Canvas(Lettering&)> paint;
};

std::vector<PictureJob> frontEndPictures();
std::vector<PictureJob> effectTextures();
std::vector<PictureJob> coursePictures();
std::vector<PictureJob> fontSheets();

// Writes one picture job below `dataFolder`.
void writePicture(const PictureJob& job, const std::string& dataFolder, Lettering& lettering);

}  // namespace content
