// Turns a painted picture job into its file.
#include <filesystem>
#include <stdexcept>

#include "content/image_files.h"
#include "content/pictures.h"

namespace content {

// The extension is looked at only after painting, so an unknown one throws once the folder exists
// and the paint is done. The comparison is exact, so ".PNG" throws too. The Lettering passes
// through to the job's paint function.
void writePicture(const PictureJob& job, const std::string& dataFolder, Lettering& lettering) {
    const std::filesystem::path path = std::filesystem::path(dataFolder) / job.path;
    std::filesystem::create_directories(path.parent_path());
    const RawImage image = quantise(job.paint(lettering), job.format == PixelFormat::Rgba ? 4 : 3);
    if (path.extension() == ".pcx")
        writePcx(path.string(), image);
    else if (path.extension() == ".png")
        writePng(path.string(), image);
    else
        throw std::runtime_error("no writer for " + job.path);
}

}  // namespace content
