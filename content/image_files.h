// Reading and writing the two picture formats the engine loads: PNG (8-bit
// RGB or RGBA through libpng) and PCX (our own RLE writer and reader).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "content/canvas.h"

namespace content {

// Plain 8-bit pixels as a file holds them, channels interleaved.
struct RawImage {
    int width = 0;
    int height = 0;
    int channels = 0;  // 1 (grey, PCX only), 3 (RGB) or 4 (RGBA)
    std::vector<std::uint8_t> pixels;

    std::uint32_t argb(int x, int y) const;  // alpha 0xFF for RGB images
};

RawImage quantise(const Canvas& canvas, int channels);
Canvas toCanvas(const RawImage& image);

// The writers throw std::runtime_error on failure.
void writePng(const std::string& path, const RawImage& image);
std::optional<RawImage> readPng(const std::string& path);

// PCX version 5, RLE, one byte per pixel per plane; 1 plane images carry a
// grey palette. The width must be even: the engine reads lines of exactly
// width bytes, and the format pads odd lines.
std::vector<std::uint8_t> encodePcx(const RawImage& image);
std::optional<RawImage> decodePcx(const std::vector<std::uint8_t>& bytes);
void writePcx(const std::string& path, const RawImage& image);
std::optional<RawImage> readPcx(const std::string& path);

void writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes);
std::optional<std::vector<std::uint8_t>> readFile(const std::string& path);

}  // namespace content
