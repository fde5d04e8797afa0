/*
 * Turns RGBA pixels into a PNG in memory and writes it to disk, with zlib doing the compression
 * and the checksums. WritePng checks the image, opens the file and hands it to WritePngTo, which
 * encodes, writes and closes. Failures come back as false or an empty handle, with a message in
 * `error`.
 */
#include "platform/render/detail/PngWriter.h"

#include <zlib.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

namespace engine::detail {

namespace {

// Appends the highest byte first, as PNG requires: 300 becomes 00 00 01 2C.
void Put32(std::vector<unsigned char>& out, std::uint32_t v) {
    const unsigned char b[4] = {static_cast<unsigned char>(v >> 24), static_cast<unsigned char>(v >> 16),
                                static_cast<unsigned char>(v >> 8), static_cast<unsigned char>(v)};
    out.insert(out.end(), b, b + 4);
}

// One chunk: length, type, data, and the CRC of type and data.
void Chunk(std::vector<unsigned char>& out, const char type[4], const unsigned char* data, std::size_t size) {
    Put32(out, static_cast<std::uint32_t>(size));
    const std::size_t at = out.size();
    out.insert(out.end(), type, type + 4);
    if (size) out.insert(out.end(), data, data + size);
    uLong crc = crc32(0L, Z_NULL, 0);
    // Starts at the type, hence the 4 extra bytes; the length field before it is not covered.
    crc = crc32_z(crc, out.data() + at, size + 4);
    Put32(out, static_cast<std::uint32_t>(crc));
}

}  // namespace

bool EncodePng(const unsigned char* rgba, int width, int height, std::vector<unsigned char>& out, std::string& error) {
    if (width <= 0 || height <= 0 || !rgba) {
        error = "empty image";
        return false;
    }
    const std::size_t stride = static_cast<std::size_t>(width) * 4;
    // Each row: filter byte 1 (Sub), then every byte less the one four to its left.
    // Kept from one image to the next: screenshots come in series, all the same size.
    static thread_local std::vector<unsigned char> filtered, packed;
    // One extra byte per row holds the filter type.
    filtered.resize((stride + 1) * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        const unsigned char* row = rgba + stride * static_cast<std::size_t>(y);
        unsigned char* dst = filtered.data() + (stride + 1) * static_cast<std::size_t>(y);
        dst[0] = 1;
        // The first pixel has no left neighbour and is stored as it is. Differences wrap modulo
        // 256: red 10 then 12 gives 10, 2, and blue 30 then 29 gives 30, 255.
        std::memcpy(dst + 1, row, 4);
        for (std::size_t i = 4; i < stride; ++i) dst[1 + i] = static_cast<unsigned char>(row[i] - row[i - 4]);
    }
    z_stream z{};
    // Runs of equal bytes (a flat fill's filtered rows are zeros) compress as
    // well as the fastest level does, in less time.
    if (deflateInit2(&z, 1, Z_DEFLATED, 15, 8, Z_RLE) != Z_OK) {
        error = "cannot start the PNG compressor";
        return false;
    }
    // The bound is large enough for the whole result, so a single deflate call with Z_FINISH can
    // complete it.
    packed.resize(deflateBound(&z, static_cast<uLong>(filtered.size())));
    z.next_in = filtered.data();
    z.avail_in = static_cast<uInt>(filtered.size());
    z.next_out = packed.data();
    z.avail_out = static_cast<uInt>(packed.size());
    const int rc = deflate(&z, Z_FINISH);
    const std::size_t packedSize = z.total_out;
    deflateEnd(&z);
    if (rc != Z_STREAM_END) {
        error = "the PNG compressor failed";
        return false;
    }
    out.clear();
    // The signature and chunk framing take 8 + 25 + 12 + 12 = 57 bytes, so 64 spares a
    // reallocation.
    out.reserve(packedSize + 64);
    static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    out.insert(out.end(), signature, signature + 8);
    std::vector<unsigned char> header;
    Put32(header, static_cast<std::uint32_t>(width));
    Put32(header, static_cast<std::uint32_t>(height));
    const unsigned char rest[5] = {8, 6, 0, 0, 0};  // 8 bits, RGBA, deflate, adaptive filters, no interlace
    header.insert(header.end(), rest, rest + 5);
    Chunk(out, "IHDR", header.data(), header.size());
    Chunk(out, "IDAT", packed.data(), packedSize);
    Chunk(out, "IEND", nullptr, 0);
    return true;
}

// An error from creating the folders is not reported here; the open then fails and supplies the
// message.
FileHandle OpenForWriting(const std::filesystem::path& file, std::string& error) {
    std::error_code ec;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    FileHandle f(std::fopen(file.c_str(), "wb"), &std::fclose);
    if (!f) error = "cannot write " + file.string() + ": " + std::strerror(errno);
    return f;
}

// Owns `out` and closes it on every path, including a failed encode.
bool WritePngTo(FileHandle out, const unsigned char* rgba, int width, int height, const std::filesystem::path& file,
                std::string& error) {
    static thread_local std::vector<unsigned char> bytes;
    const bool encoded = EncodePng(rgba, width, height, bytes, error);
    const bool written =
        encoded && std::fwrite(bytes.data(), 1, bytes.size(), out.get()) == bytes.size() && std::fflush(out.get()) == 0;
    // Saved at once, because fclose may change errno.
    int why = encoded && !written ? errno : 0;
    // Closing can reveal a late write error, so its result counts too. release() keeps the handle
    // from closing the file twice.
    const bool closed = std::fclose(out.release()) == 0;
    if (written && !closed) why = errno;
    if (written && closed) return true;
    if (encoded) error = "cannot write " + file.string() + ": " + std::strerror(why);
    // No half-written picture is left behind (a device or pipe written to stays).
    std::error_code ec;
    if (std::filesystem::is_regular_file(file, ec)) std::filesystem::remove(file, ec);
    return false;
}

bool WritePng(const unsigned char* rgba, int width, int height, const std::filesystem::path& file, std::string& error) {
    // Checked before opening, since "wb" would already have emptied an existing file.
    if (width <= 0 || height <= 0 || !rgba) {
        error = "empty image";
        return false;
    }
    FileHandle f = OpenForWriting(file, error);
    return f && WritePngTo(std::move(f), rgba, width, height, file, error);
}

}  // namespace engine::detail
