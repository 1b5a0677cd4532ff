// png_file.cpp: WriteScreenPng. libpng reports its failures through the
// error callback, which longjmps back here; only plain data lives between
// the setjmp and the libpng calls.
#include "png_file.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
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

bool WriteScreenPng(const OffscreenDisplay& display, const std::string& path, std::string& error) {
  const PixelView& screen = display.Screen();
  const DWORD width = screen.width;
  const DWORD height = screen.height;
  std::vector<png_byte> rgb(std::size_t(width) * height * 3);
  std::vector<png_bytep> rows(height);
  for (DWORD y = 0; y < height; ++y) {
    png_bytep row = rgb.data() + std::size_t(y) * width * 3;
    rows[y] = row;
    for (DWORD x = 0; x < width; ++x) {
      const DWORD argb = display.ScreenArgb(x, y);
      row[3 * x + 0] = static_cast<png_byte>(argb >> 16);
      row[3 * x + 1] = static_cast<png_byte>(argb >> 8);
      row[3 * x + 2] = static_cast<png_byte>(argb);
    }
  }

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
