// png_file.cpp: writing and reading 8-bit RGB PNGs. libpng reports its
// failures through the error callback, which longjmps back here; only plain
// data lives between the setjmp and the libpng calls.
#include "png_file.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

namespace {

// What the libpng callbacks report into.
struct PngErrorRecord {
  char message[256];  // libpng's last error, or empty
};

void OnPngError(png_structp png, png_const_charp message) {
  auto* record = static_cast<PngErrorRecord*>(png_get_error_ptr(png));
  std::snprintf(record->message, sizeof record->message, "%s", message);
  png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}  // warnings do not fail a write

}  // namespace

RgbImage CaptureScreen(const OffscreenDisplay& display) {
  const PixelView& screen = display.Screen();
  RgbImage image;
  image.width = static_cast<int>(screen.width);
  image.height = static_cast<int>(screen.height);
  image.rgb.resize(std::size_t(screen.width) * screen.height * 3);
  std::uint8_t* out = image.rgb.data();
  for (DWORD y = 0; y < screen.height; ++y)
    for (DWORD x = 0; x < screen.width; ++x, out += 3) {
      const DWORD argb = display.ScreenArgb(x, y);
      out[0] = static_cast<std::uint8_t>(argb >> 16);
      out[1] = static_cast<std::uint8_t>(argb >> 8);
      out[2] = static_cast<std::uint8_t>(argb);
    }
  return image;
}

bool WriteScreenPng(const OffscreenDisplay& display, const std::string& path, std::string& error) {
  return WriteRgbPng(CaptureScreen(display), path, error);
}

bool WriteRgbPng(const RgbImage& image, const std::string& path, std::string& error) {
  const auto width = static_cast<png_uint_32>(image.width);
  const auto height = static_cast<png_uint_32>(image.height);
  std::vector<png_bytep> rows(height);
  for (png_uint_32 y = 0; y < height; ++y)
    rows[y] = const_cast<png_bytep>(image.rgb.data() + std::size_t(y) * width * 3);  // libpng only reads them

  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) {
    error = "cannot open " + path + " for writing: " + std::strerror(errno);
    return false;
  }
  PngErrorRecord record{};
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &record, OnPngError, OnPngWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info) {
    png_destroy_write_struct(&png, nullptr);
    std::fclose(file);
    error = "cannot write " + path + ": libpng could not start";
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    error = "cannot write " + path + ": " + record.message;
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(png, 9);
  png_write_info(png, info);
  png_write_image(png, rows.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // A full disk shows at the flush or the close, after libpng is done.
  const bool written = std::fflush(file) == 0 && !std::ferror(file);
  const int closeError = std::fclose(file) == 0 ? 0 : errno;
  if (!written || closeError) {
    error = "cannot write " + path + ": " + std::strerror(closeError ? closeError : EIO);
    return false;
  }
  return true;
}

bool ReadRgbPng(const std::string& path, RgbImage& image, std::string& error) {
  // libpng's simplified reader: any PNG converted to 8-bit RGB, no longjmp here.
  png_image reader{};
  reader.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&reader, path.c_str())) {
    error = "cannot read " + path + ": " + reader.message;
    return false;
  }
  reader.format = PNG_FORMAT_RGB;
  std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(reader));
  if (!png_image_finish_read(&reader, nullptr, pixels.data(), 0, nullptr)) {
    error = "cannot read " + path + ": " + reader.message;
    png_image_free(&reader);
    return false;
  }
  image.width = static_cast<int>(reader.width);
  image.height = static_cast<int>(reader.height);
  image.rgb = std::move(pixels);
  return true;
}
