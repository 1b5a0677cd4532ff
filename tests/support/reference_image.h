// reference_image.h: small RGB images and their comparison with checked-in
// reference images (binary PPM). To regenerate references after a deliberate
// change in rendering, run the test binary with
// QUORVELLAN_REGENERATE_REFERENCES=1: every image test then writes its image
// instead of comparing. On a mismatch the test writes <name>.actual.ppm into
// the current directory for inspection.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include <cstddef>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

struct Rgb {
  BYTE r, g, b;
  bool operator==(const Rgb&) const = default;
};

struct Image {
  int width = 0, height = 0;
  std::vector<BYTE> rgb;  // row after row, 3 bytes per pixel
  Rgb At(int x, int y) const {
    const BYTE* p = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
    return {p[0], p[1], p[2]};
  }
  bool operator==(const Image&) const = default;
};

inline void WritePpm(const std::string& path, const Image& image) {
  std::ofstream out(path, std::ios::binary);
  out << "P6\n" << image.width << " " << image.height << "\n255\n";
  out.write(reinterpret_cast<const char*>(image.rgb.data()), static_cast<std::streamsize>(image.rgb.size()));
}

inline bool ReadPpm(const std::string& path, Image& image) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int maximum = 0;
  if (!(in >> magic >> image.width >> image.height >> maximum) || magic != "P6" || maximum != 255) return false;
  in.get();  // the single white-space byte before the pixels
  image.rgb.assign(static_cast<std::size_t>(image.width) * image.height * 3, 0);
  in.read(reinterpret_cast<char*>(image.rgb.data()), static_cast<std::streamsize>(image.rgb.size()));
  return static_cast<bool>(in);
}

inline bool Regenerating() {
  const char* flag = std::getenv("QUORVELLAN_REGENERATE_REFERENCES");
  return flag && std::string(flag) == "1";
}

// Compares `image` with the reference at `referencePath` (or writes it there
// when regenerating); `name` names the test's image in messages.
inline void ExpectMatchesReferenceFile(const std::string& referencePath, const std::string& name, const Image& image) {
  if (Regenerating()) {
    WritePpm(referencePath, image);
    return;
  }
  Image reference;
  ASSERT_TRUE(ReadPpm(referencePath, reference)) << "missing reference image " << referencePath;
  if (!(reference == image)) {
    WritePpm(name + ".actual.ppm", image);
    int differing = 0;
    for (std::size_t i = 0; i < image.rgb.size() && i < reference.rgb.size(); ++i) differing += image.rgb[i] != reference.rgb[i];
    ADD_FAILURE() << name << ": image differs from the reference in " << differing << " channel values (written to "
                  << name << ".actual.ppm)";
  }
}
