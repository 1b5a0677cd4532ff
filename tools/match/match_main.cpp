// match_main.cpp: quorvellan-match, which host frame a screenshot shows and
// how far it is from it. It renders the saver's frames 1..N on the offscreen
// host (headless_saver.h) at the screenshots' size, compares every frame
// with every screenshot, and reports for each screenshot the frame nearest
// to it with the figures of that difference (image_difference.h). The
// arena moves one step per frame, so the nearest frame is the screenshot's
// frame number when the two renderers agree closely.
//
// Output, one line per screenshot, in the order given:
//   shot=PATH frame=N mean=M lit_mean=L lit_pixels=C max=X p50=.. p90=.. p99=.. p999=..
//   over16=PIXELS before=MEAN_AT_N-1 after=MEAN_AT_N+1 median=MEDIAN_OF_ALL_FRAMES
// (before/after are -1 at the ends of the range). With --out DIR, also
// DIR/match-I-host.png (the nearest frame) and DIR/match-I-diff.png (the
// difference, times 4), I counting the screenshots from 1.
//
// Exit status: 0 done; 2 a malformed command line (one message on stderr);
// 1 a screenshot could not be read, the sizes differ, the device could not
// be created, a frame failed, or a file could not be written.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "headless_saver.h"
#include "image_difference.h"
#include "png_file.h"
#include "saver_arguments.h"

namespace {

constexpr const char* kProgram = "quorvellan-match";
constexpr const char* kUsage =
    "usage: quorvellan-match --shot FILE.png [--shot ...] [--balls N] [--view static|panning] [--software]\n"
    "                        [--frames N] [--out DIR]\n"
    "  --shot FILE    a screenshot of the saver, PNG; up to 16, all of one size, which is the desktop size\n"
    "  --balls N      balls in the arena, 0..500 (default 50)\n"
    "  --view V       static: the fixed camera (default); panning: the camera follows ball 0\n"
    "  --software     the software device alone, in the desktop's mode (as quorvellan-render)\n"
    "  --frames N     frames to search, 1..99999 (default 1000)\n"
    "  --out DIR      where the nearest frames and difference images go, created if missing\n"
    "  --help         this text\n";

constexpr int kMaxFrames = 99999;
constexpr std::size_t kMaxShots = 16;
constexpr int kDifferenceGain = 4;

struct MatchRequest {
  HeadlessSaverConfig saver;
  std::vector<std::string> shots;
  int frames = 1000;
  std::string outDir;  // empty: no images
};

// 0: go on; -1: --help was printed; 2: refused with a message.
int ParseArguments(int argc, char** argv, MatchRequest& request) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view option = argv[i];
    if (option == "--help") {
      std::fputs(kUsage, stdout);
      return -1;
    }
    // --size is not one: the screenshots give the desktop size.
    const SaverOption saverOption = ReadSaverOption(kProgram, SizeOption::NotAccepted, argc, argv, i, request.saver);
    if (saverOption == SaverOption::Refused) return 2;
    if (saverOption == SaverOption::Read) continue;
    if (option != "--shot" && option != "--frames" && option != "--out")
      return Refuse(kProgram, "unknown option '" + std::string(option) + "'");
    if (i + 1 >= argc) return Refuse(kProgram, std::string(option) + " needs a value");
    const std::string_view value = argv[++i];
    const std::string quoted = "'" + std::string(value) + "'";
    if (option == "--shot") {
      if (value.empty()) return Refuse(kProgram, "--shot needs a file name");
      if (request.shots.size() == kMaxShots) return Refuse(kProgram, "more than 16 screenshots");
      request.shots.emplace_back(value);
    } else if (option == "--frames") {
      if (!ParseNumber(value, 1, kMaxFrames, request.frames))
        return Refuse(kProgram, "--frames " + quoted + " is not a whole number in 1..99999");
    } else {
      if (value.empty()) return Refuse(kProgram, "--out needs a directory name");
      request.outDir = std::string(value);
    }
  }
  if (request.shots.empty()) return Refuse(kProgram, "no --shot given");
  return 0;
}

int Fail(const std::string& message) {
  std::fprintf(stderr, "%s: %s\n", kProgram, message.c_str());
  return 1;
}

std::string OutPath(const MatchRequest& request, std::size_t shot, const char* what) {
  char name[48];
  std::snprintf(name, sizeof name, "match-%zu-%s.png", shot + 1, what);
  return (std::filesystem::path(request.outDir) / name).string();
}

// What is kept per screenshot while the frames go by.
struct ShotMatch {
  RgbImage shot;
  std::vector<double> means;  // by frame, from frame 1
  int bestFrame = 0;
  RgbImage bestImage;
};

}  // namespace

int main(int argc, char** argv) {
  MatchRequest request;
  if (const int parsed = ParseArguments(argc, argv, request)) return parsed < 0 ? 0 : parsed;

  std::vector<ShotMatch> matches(request.shots.size());
  std::string error;
  for (std::size_t i = 0; i < matches.size(); ++i) {
    if (!ReadRgbPng(request.shots[i], matches[i].shot, error)) return Fail(error);
    const RgbImage& first = matches[0].shot;
    if (matches[i].shot.width != first.width || matches[i].shot.height != first.height)
      return Fail(request.shots[i] + " is not the size of " + request.shots[0]);
  }
  if (matches[0].shot.width < kMinSaverSide || matches[0].shot.height < kMinSaverSide ||
      matches[0].shot.width > kMaxSaverSide || matches[0].shot.height > kMaxSaverSide)
    return Fail(request.shots[0] + ": the sides must be 16..8192");
  request.saver.width = static_cast<DWORD>(matches[0].shot.width);
  request.saver.height = static_cast<DWORD>(matches[0].shot.height);
  if (!request.outDir.empty()) {
    std::error_code made;
    std::filesystem::create_directories(request.outDir, made);
    if (made || !std::filesystem::is_directory(request.outDir, made))
      return Fail("cannot create the directory " + request.outDir + (made ? ": " + made.message() : ""));
  }

  HeadlessSaver saver(request.saver);
  if (!saver.Start(error)) return Fail(error);
  for (int frame = 1; frame <= request.frames; ++frame) {
    const HRESULT result = saver.Frame();
    if (FAILED(result)) {
      char text[64];
      std::snprintf(text, sizeof text, "RunFrame failed at frame %d (0x%08lX)", frame,
                    static_cast<unsigned long>(static_cast<DWORD>(result)));
      return Fail(text);
    }
    const RgbImage image = CaptureScreen(saver.Display());
    for (ShotMatch& match : matches) {
      match.means.push_back(MeanDifference(match.shot, image));
      if (match.bestFrame == 0 || match.means.back() < match.means[match.bestFrame - 1]) {
        match.bestFrame = frame;
        match.bestImage = image;
      }
    }
  }

  for (std::size_t i = 0; i < matches.size(); ++i) {
    const ShotMatch& match = matches[i];
    const DifferenceSummary s = SummariseDifference(match.shot, match.bestImage);
    const int best = match.bestFrame;
    const double before = best > 1 ? match.means[best - 2] : -1.0;
    const double after = best < request.frames ? match.means[best] : -1.0;
    std::vector<double> sorted = match.means;
    std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
    std::printf(
        "shot=%s frame=%d mean=%.4f lit_mean=%.4f lit_pixels=%ld max=%d p50=%d p90=%d p99=%d p999=%d over16=%ld "
        "before=%.4f after=%.4f median=%.4f\n",
        request.shots[i].c_str(), best, s.mean, s.litMean, s.litPixels, s.max, s.p50, s.p90, s.p99, s.p999,
        s.over16, before, after, sorted[sorted.size() / 2]);
    if (!request.outDir.empty()) {
      if (!WriteRgbPng(match.bestImage, OutPath(request, i, "host"), error) ||
          !WriteRgbPng(DifferenceImage(match.shot, match.bestImage, kDifferenceGain), OutPath(request, i, "diff"),
                       error))
        return Fail(error);
    }
  }
  return 0;
}
