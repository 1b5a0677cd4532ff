// The renderer choice's parts: names, device nodes, and the probe run as a
// child process (here a shell script stands for the saver).
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "gl/renderer_choice.h"
#include "gl/renderer_probe.h"

namespace fs = std::filesystem;

namespace {

class TempDirectory {
 public:
  TempDirectory() {
    std::string pattern = (fs::temp_directory_path() / "quorvellan-gl-XXXXXX").string();
    path_ = mkdtemp(pattern.data()) ? fs::path(pattern) : fs::path();
  }
  ~TempDirectory() {
    std::error_code ignored;
    if (!path_.empty()) fs::remove_all(path_, ignored);
  }
  const fs::path& Path() const { return path_; }

 private:
  fs::path path_;
};

void Touch(const fs::path& path) {
  fs::create_directories(path.parent_path());
  std::ofstream(path).put('\0');
}

std::string Script(const TempDirectory& directory, const std::string& body) {
  const fs::path path = directory.Path() / "probe.sh";
  std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
  fs::permissions(path, fs::perms::owner_all);
  return path.string();
}

}  // namespace

TEST(RendererNames, SoftwareRasterizersAreKnownWhateverTheirSpelling) {
  const struct {
    const char* name;
    bool software;
  } cases[] = {
      {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
      {"softpipe", true},
      {"Software Rasterizer", true},
      {"Mesa X11 swrast", true},
      {"LLVMPIPE", true},
      {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-18-amd64)", false},
      {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
      {"NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsSoftwareRendererName(c.name), c.software) << '"' << c.name << '"';
}

TEST(GpuDeviceNodes, OnlyRenderNodesAndNvidiasOwnCount) {
  const struct {
    const char* node;  // under the device root; null: none
    bool gpu;
  } cases[] = {
      {nullptr, false},          {"dri/card0", false},   {"dri/renderD128", true},
      {"nvidiactl", true},       {"nvidia0", true},      {"fb0", false},
  };
  for (const auto& c : cases) {
    TempDirectory root;
    ASSERT_FALSE(root.Path().empty());
    if (c.node) Touch(root.Path() / c.node);
    EXPECT_EQ(HasGpuDeviceNode(root.Path().c_str()), c.gpu) << (c.node ? c.node : "(empty)");
  }
  EXPECT_FALSE(HasGpuDeviceNode("/nonexistent-device-root"));
}

TEST(RendererProbe, TakesTheNameTheChildPrintsAndNothingElse) {
  const struct {
    const char* body;
    bool named;
    const char* renderer;
  } cases[] = {
      // The child is told it is the probe, and its name's line end is dropped.
      {"[ \"$QUORVELLAN_GL_PROBE\" = 1 ] && echo 'AMD Radeon RX 6600'", true, "AMD Radeon RX 6600"},
      {"echo llvmpipe; echo noise >&2", true, "llvmpipe"},
      {"exit 0", false, ""},                   // names none
      {"echo 'AMD Radeon'; exit 1", false, ""},  // failed after all
      {"kill -SEGV $$", false, ""},
  };
  for (const auto& c : cases) {
    TempDirectory directory;
    std::string renderer = "stale";
    EXPECT_EQ(ProbeRenderer(Script(directory, c.body).c_str(), 5000, renderer), c.named) << c.body;
    EXPECT_EQ(renderer, c.renderer) << c.body;
  }
}

TEST(RendererProbe, AChildThatHangsOrCannotStartIsNoRenderer) {
  TempDirectory directory;
  const fs::path marker = directory.Path() / "still-running";
  // The child would leave the marker a second after the time limit if it
  // were not killed.
  const std::string hangs = Script(directory, "sleep 2; touch '" + marker.string() + "'; echo late");
  std::string renderer;
  EXPECT_FALSE(ProbeRenderer(hangs.c_str(), 200, renderer));
  sleep(3);
  EXPECT_FALSE(fs::exists(marker));

  EXPECT_FALSE(ProbeRenderer((directory.Path() / "missing").c_str(), 1000, renderer));
}

namespace {

// The OpenGL libraries and drivers this process has mapped, by path.
std::string MappedOpenGl() {
  std::ifstream maps("/proc/self/maps");
  std::string line, found;
  while (std::getline(maps, line)) {
    for (const char* library : {"/libGL", "/libEGL", "/libgallium", "_dri.so"}) {
      if (line.find(library) != std::string::npos) found += line.substr(line.rfind(' ') + 1) + " ";
    }
  }
  return found;
}

}  // namespace

// The saver itself as the probe, as it is started on a machine with a GPU
// device node. Here the renderer is Mesa's software one: the answer is no
// hardware, and none of OpenGL entered this process. (ctest runs each case
// in a process of its own; the in-process cases below load OpenGL.)
TEST(RendererChoice, TheSaverAsProbeKeepsASoftwareRendererOutOfThisProcess) {
  unsetenv("QUORVELLAN_SOFTWARE_GL");
  std::string renderer;
  ASSERT_TRUE(ProbeRenderer(QUORVELLAN_SAVER_PROGRAM, 10000, renderer));
  EXPECT_FALSE(renderer.empty());
  if (!IsSoftwareRendererName(renderer)) GTEST_SKIP() << "this machine's renderer is hardware: " << renderer;

  TempDirectory root;
  Touch(root.Path() / "dri/renderD128");
  EXPECT_FALSE(ChooseHardwareRenderer(root.Path().c_str(), QUORVELLAN_SAVER_PROGRAM));
  EXPECT_EQ(MappedOpenGl(), "");
}

TEST(RendererChoice, WithoutANodeOrTheVariableOpenGlIsNeverLoaded) {
  unsetenv("QUORVELLAN_SOFTWARE_GL");
  TempDirectory root;
  EXPECT_FALSE(ChooseHardwareRenderer(root.Path().c_str(), QUORVELLAN_SAVER_PROGRAM));
  EXPECT_FALSE(ChooseHardwareRenderer(root.Path().c_str(), nullptr));
  EXPECT_EQ(MappedOpenGl(), "");
}

TEST(RendererChoice, TheVariableCountsASoftwareRendererWhateverTheNodes) {
  TempDirectory root;  // no node at all
  setenv("QUORVELLAN_SOFTWARE_GL", "1", 1);
  EXPECT_TRUE(ChooseHardwareRenderer(root.Path().c_str(), nullptr));
  // Only "1" sets it.
  setenv("QUORVELLAN_SOFTWARE_GL", "yes", 1);
  EXPECT_FALSE(ChooseHardwareRenderer(root.Path().c_str(), nullptr));
  unsetenv("QUORVELLAN_SOFTWARE_GL");
}

TEST(RendererChoice, AProcessNotStartedAsTheProbeGoesOnToItsWork) {
  for (const char* value : {static_cast<const char*>(nullptr), "0", "", "yes"}) {
    if (value)
      setenv("QUORVELLAN_GL_PROBE", value, 1);
    else
      unsetenv("QUORVELLAN_GL_PROBE");
    EXPECT_EQ(RunGlProbeIfAsked(), -1) << (value ? value : "(unset)");
  }
  unsetenv("QUORVELLAN_GL_PROBE");
}
