// device_selection_test.cpp: the fallback ladder, seen through the calls the
// framework makes on the recording DirectDraw: one attempt per
// DirectDrawCreateEx, with the mode it set (or the windowed back buffer's
// size) and the device it asked for. The desktop's mode comes from the
// offscreen display through the platform's EnumDisplaySettingsA.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "device/device_selection.h"
#include "framework_fixture.h"

namespace {

using Lines = std::vector<std::string>;

// "<mode> <device>" per attempt: the mode is "WxHxB" from SetDisplayMode or
// "windowed WxH" from the back buffer's creation, the device the one
// CreateDevice was asked for; "no mode" / "no device" when the attempt ended
// before that call.
Lines Attempts(const Lines& calls) {
  struct Attempt {
    std::string mode = "no mode", device = "no device";
  };
  std::vector<Attempt> attempts;
  auto after = [](const std::string& line, const std::string& prefix) {
    return line.compare(0, prefix.size(), prefix) == 0 ? line.substr(prefix.size()) : std::string();
  };
  for (const std::string& line : calls) {
    if (line.starts_with("DirectDrawCreateEx")) attempts.emplace_back();
    if (attempts.empty()) continue;
    if (std::string m = after(line, "dd.SetDisplayMode "); !m.empty()) attempts.back().mode = m.substr(0, m.find(' '));
    if (std::string m = after(line, "dd.CreateSurface back flags 0x7 caps 0x2040 "); !m.empty()) {
      attempts.back().mode = "windowed " + m;
    }
    if (std::string d = after(line, "d3d.CreateDevice "); !d.empty()) attempts.back().device = d.substr(0, d.find(' '));
  }
  Lines out;
  for (const Attempt& a : attempts) out.push_back(a.mode + " " + a.device);
  return out;
}

struct LadderRow {
  const char* name;
  LONG useFixedMode;
  LONG useHardware;
  bool preview;
  std::vector<std::pair<const char*, HRESULT>> failures;
  Lines attempts;
  HRESULT result;
  // The framework afterwards, when it succeeded.
  DWORD fullscreen, width, height, bits;
};

const std::vector<std::pair<const char*, HRESULT>> kNoHardware{{"d3d.CreateDevice HAL", D3DERR_INVALID_DEVICE}};

class LadderTest : public FrameworkTest {
 protected:
  LadderTest() : FrameworkTest(OffscreenDisplayConfig{1024, 768, 32, 0}) {}

  void Run(const LadderRow& row) {
    SCOPED_TRACE(row.name);
    RecordingDirectDraw script;
    script.desktopWidth = 1024;
    script.desktopHeight = 768;
    script.desktopBits = fake.desktopBits;
    theRecordingDirectDraw = &script;
    for (const auto& [call, code] : row.failures) script.Fail(call, code);
    theOptions.useFixedMode = row.useFixedMode;
    theOptions.useHardware = row.useHardware;

    EXPECT_EQ(CreateSaverDevice(row.preview ? preview : popup), row.result);
    EXPECT_EQ(Attempts(script.calls), row.attempts);
    ASSERT_NE(theFramework, nullptr);
    if (row.result == S_OK) {
      EXPECT_EQ(theFramework->fullscreen, row.fullscreen);
      EXPECT_EQ(theFramework->width, row.width);
      EXPECT_EQ(theFramework->height, row.height);
      EXPECT_EQ(BackBufferBits(*theFramework), row.bits);
      EXPECT_NE(theFramework->zBuffer, nullptr);  // every attempt asks for depth
      // The scene prepared the device the framework made.
      EXPECT_EQ(script.CallsStartingWith({"device.LightEnable"}),
                (Lines{"device.LightEnable 0 1", "device.LightEnable 1 1", "device.LightEnable 2 1",
                       "device.LightEnable 3 1"}));
    } else {
      EXPECT_TRUE(Empty(*theFramework));
      EXPECT_EQ(script.CallsStartingWith({"device.LightEnable"}), Lines{});
    }
    delete theFramework;
    theFramework = nullptr;
    FreeSceneMeshes();  // each start of the arena builds the ball mesh anew
    theRecordingDirectDraw = &fake;
  }
};

TEST_F(LadderTest, WalksHardwareInTheDesktopsMode16Bits640x480ThenSoftware) {
  const LadderRow rows[] = {
      {"hardware refused everywhere", 0, 1, false, kNoHardware,
       {"1024x768x32 HAL", "1024x768x16 HAL", "640x480x16 HAL", "640x480x16 RGB"}, S_OK, 1, 640, 480, 16},
      {"hardware at the desktop's mode", 0, 1, false, {}, {"1024x768x32 HAL"}, S_OK, 1, 1024, 768, 32},
      {"the desktop's depth refused, 16 bits taken", 0, 1, false,
       {{"dd.SetDisplayMode 1024x768x32", DDERR_UNSUPPORTEDMODE}}, {"1024x768x32 no device", "1024x768x16 HAL"},
       S_OK, 1, 1024, 768, 16},
      {"nothing works", 0, 1, false, {{"d3d.CreateDevice", D3DERR_INVALID_DEVICE}},
       {"1024x768x32 HAL", "1024x768x16 HAL", "640x480x16 HAL", "640x480x16 RGB"}, E_FAIL, 0, 0, 0, 0},
  };
  for (const LadderRow& row : rows) Run(row);
}

TEST_F(LadderTest, AnyOtherHardwareSettingThan1TriesOnlySoftwareInTheChosenMode) {
  const LadderRow rows[] = {
      {"useHardware 0", 0, 0, false, {}, {"1024x768x32 RGB"}, S_OK, 1, 1024, 768, 32},
      {"useHardware 2", 0, 2, false, {}, {"1024x768x32 RGB"}, S_OK, 1, 1024, 768, 32},
      {"useHardware -1, software refused", 0, -1, false, {{"d3d.CreateDevice RGB", D3DERR_INVALID_DEVICE}},
       {"1024x768x32 RGB"}, E_FAIL, 0, 0, 0, 0},
  };
  for (const LadderRow& row : rows) Run(row);
}

TEST_F(LadderTest, AnyFixedModeSettingMeans640x480x16) {
  const LadderRow rows[] = {
      {"useFixedMode 1, software", 1, 0, false, {}, {"640x480x16 RGB"}, S_OK, 1, 640, 480, 16},
      {"useFixedMode 2, software", 2, 0, false, {}, {"640x480x16 RGB"}, S_OK, 1, 640, 480, 16},
      {"useFixedMode 2, hardware refused", 2, 1, false, kNoHardware,
       {"640x480x16 HAL", "640x480x16 HAL", "640x480x16 HAL", "640x480x16 RGB"}, S_OK, 1, 640, 480, 16},
  };
  for (const LadderRow& row : rows) Run(row);
}

TEST_F(LadderTest, ThePreviewIgnoresTheModeSoTheHardwareRungsAreIdentical) {
  Run({"preview, hardware refused", 0, 1, true, kNoHardware,
       {"windowed 320x240 HAL", "windowed 320x240 HAL", "windowed 320x240 HAL", "windowed 320x240 RGB"}, S_OK, 0, 320,
       240, 32});
}

TEST_F(LadderTest, APalettisedDesktopFailsEveryAttempt) {
  fake.desktopBits = 8;
  for (bool preview : {false, true}) {
    Run({preview ? "8 bits, preview" : "8 bits, full screen", 0, 1, preview, {},
         {"no mode no device", "no mode no device", "no mode no device", "no mode no device"}, E_FAIL, 0, 0, 0, 0});
  }
}

// One rung on its own: the flags come from the window's style, the result is
// the framework's code, and the scene is prepared only on success.
TEST_F(FrameworkTest, TryDeviceAndModeOpensFullScreenForPopUpsAndWindowedForChildren) {
  struct Row {
    const char* name;
    bool preview;
    const GUID* device;
    DWORD desktopBits;
    HRESULT result;
    const char* level;  // the cooperative level asked for
  } rows[] = {
      {"pop-up, software", false, &IID_IDirect3DRGBDevice, 32, S_OK, "popup 0x813"},
      {"child, software", true, &IID_IDirect3DRGBDevice, 32, S_OK, "preview 0x808"},
      {"pop-up, hardware refused", false, &IID_IDirect3DHALDevice, 32, ErrCreateDevice, "popup 0x813"},
      {"child, 8-bit desktop", true, &IID_IDirect3DRGBDevice, 8, ErrColourDepth, "preview 0x808"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    RecordingDirectDraw script;
    script.desktopBits = row.desktopBits;
    script.NameWindow(popup, "popup");
    script.NameWindow(preview, "preview");
    script.Fail("d3d.CreateDevice HAL", D3DERR_INVALID_DEVICE);
    theRecordingDirectDraw = &script;
    theFramework = new RenderFramework;
    DDSURFACEDESC2 mode = Mode(800, 600, 32);
    EXPECT_EQ(TryDeviceAndMode(row.preview ? preview : popup, row.device, &mode), row.result);
    EXPECT_EQ(script.calls.at(1), std::string("dd.SetCooperativeLevel ") + row.level);
    EXPECT_EQ(script.CallsStartingWith({"dd.CreateSurface z"}).size(), row.result == S_OK ? 1u : 0u);
    EXPECT_EQ(script.CallsStartingWith({"device.LightEnable"}).size(), row.result == S_OK ? 4u : 0u);
    EXPECT_EQ(Empty(*theFramework), row.result != S_OK);
    delete theFramework;
    theFramework = nullptr;
    theRecordingDirectDraw = &fake;
  }
}

}  // namespace
