#pragma once
// A PNG writer tuned for screenshots: every row Sub-filtered, then deflated
// as runs (zlib's run-length strategy), which game art (flat fills,
// gradients) compresses well at many times libpng's default speed. This is an
// internal file of the render module.

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace engine::detail {

/// Encodes `width` × `height` RGBA pixels (rows top to bottom) as PNG bytes; false with `error` on failure.
bool EncodePng(const unsigned char* rgba, int width, int height, std::vector<unsigned char>& out, std::string& error);
/// Encodes and writes `file` (its folder is made when missing); false with `error` naming the file.
bool WritePng(const unsigned char* rgba, int width, int height, const std::filesystem::path& file, std::string& error);

/// An open file, closed when dropped.
using FileHandle = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;
/// Makes `file`'s folder when missing and opens it for writing; null with `error` naming the file.
FileHandle OpenForWriting(const std::filesystem::path& file, std::string& error);
/// Encodes and writes into `out`, opened by OpenForWriting, and closes it; false with `error` naming `file`.
bool WritePngTo(FileHandle out, const unsigned char* rgba, int width, int height, const std::filesystem::path& file,
                std::string& error);

}  // namespace engine::detail
