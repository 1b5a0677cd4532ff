// render_main.cpp: quorvellan-render, the saver's real frame path without a
// display. It opens the offscreen host of the given desktop size, the saver's
// full-screen window and device (headless_saver.h), runs RunFrame frame after
// frame and writes chosen frames, as presented on the offscreen screen, as
// PNG files DIR/frame-NNNNN.png (NNNNN: the frame's number, from 1).
//
// Exit status: 0 done; 2 a malformed or out-of-range command line (one
// message on stderr); 1 the device could not be created, a frame failed, or a
// file could not be written.
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "headless_saver.h"
#include "png_file.h"
#include "saver_arguments.h"

namespace {

constexpr const char* kProgram = "quorvellan-render";
constexpr const char* kUsage =
    "usage: quorvellan-render [--size WxH] [--balls N] [--view static|panning] [--software] [--frames N] [--every K]\n"
    "                         [--out DIR]\n"
    "  --size WxH     desktop and window size, 16..8192 each (default 640x480)\n"
    "  --balls N      balls in the arena, 0..500 (default 50)\n"
    "  --view V       static: the fixed camera (default); panning: the camera follows ball 0\n"
    "  --software     the software device alone, in the desktop's mode (the options' useHardware 0); by\n"
    "                 default the saver's ladder runs (useHardware 1), which without 3D hardware ends on\n"
    "                 the software device at 640x480x16, scaled to the desktop\n"
    "  --frames N     frames to run, 1..99999 (default 1)\n"
    "  --every K      write frames K, 2K, 3K, ... (default: only the last frame)\n"
    "  --out DIR      where frame-NNNNN.png go, created if missing (default: the current directory)\n"
    "  --help         this text\n";

constexpr int kMaxFrames = 99999;  // five digits in the file names

struct RenderRequest {
  HeadlessSaverConfig saver;
  int frames = 1;
  int every = 0;  // 0: only the last frame
  std::string outDir = ".";
};

// 0: go on; -1: --help was printed; 2: refused with a message.
int ParseArguments(int argc, char** argv, RenderRequest& request) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view option = argv[i];
    if (option == "--help") {
      std::fputs(kUsage, stdout);
      return -1;
    }
    const SaverOption saverOption = ReadSaverOption(kProgram, SizeOption::Accepted, argc, argv, i, request.saver);
    if (saverOption == SaverOption::Refused) return 2;
    if (saverOption == SaverOption::Read) continue;
    if (option != "--frames" && option != "--every" && option != "--out")
      return Refuse(kProgram, "unknown option '" + std::string(option) + "'");
    if (i + 1 >= argc) return Refuse(kProgram, std::string(option) + " needs a value");
    const std::string_view value = argv[++i];
    const std::string quoted = "'" + std::string(value) + "'";
    if (option == "--frames") {
      if (!ParseNumber(value, 1, kMaxFrames, request.frames))
        return Refuse(kProgram, "--frames " + quoted + " is not a whole number in 1..99999");
    } else if (option == "--every") {
      if (!ParseNumber(value, 1, kMaxFrames, request.every))
        return Refuse(kProgram, "--every " + quoted + " is not a whole number in 1..99999");
    } else {
      if (value.empty()) return Refuse(kProgram, "--out needs a directory name");
      request.outDir = std::string(value);
    }
  }
  if (request.every > request.frames)
    return Refuse(kProgram, "--every " + std::to_string(request.every) + " is more than --frames " +
                                std::to_string(request.frames) + ": no frame would be written");
  return 0;
}

bool ShouldWrite(const RenderRequest& request, int frame) {
  return request.every ? frame % request.every == 0 : frame == request.frames;
}

std::string FramePath(const RenderRequest& request, int frame) {
  char name[32];
  std::snprintf(name, sizeof name, "frame-%05d.png", frame);
  return (std::filesystem::path(request.outDir) / name).string();
}

int Fail(const std::string& message) {
  std::fprintf(stderr, "%s: %s\n", kProgram, message.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  RenderRequest request;
  if (const int parsed = ParseArguments(argc, argv, request)) return parsed < 0 ? 0 : parsed;

  std::error_code made;
  std::filesystem::create_directories(request.outDir, made);
  if (made || !std::filesystem::is_directory(request.outDir, made))
    return Fail("cannot create the directory " + request.outDir + (made ? ": " + made.message() : ""));

  HeadlessSaver saver(request.saver);
  std::string error;
  if (!saver.Start(error)) return Fail(error);
  for (int frame = 1; frame <= request.frames; ++frame) {
    const HRESULT result = saver.Frame();
    if (FAILED(result)) {
      char text[64];
      std::snprintf(text, sizeof text, "RunFrame failed at frame %d (0x%08lX)", frame,
                    static_cast<unsigned long>(static_cast<DWORD>(result)));
      return Fail(text);
    }
    if (ShouldWrite(request, frame) && !WriteScreenPng(saver.Display(), FramePath(request, frame), error))
      return Fail(error);
  }
  return 0;
}
