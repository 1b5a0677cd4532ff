// renderer_names.cpp: which GL_RENDERER names are software rasterizers.
// Mesa names its own "llvmpipe (LLVM ...)", "softpipe", and, for the old
// classic and the Gallium fallback, "Software Rasterizer" or "swrast"; the
// match ignores case, since drivers have changed the spelling before.
#include "gl/renderer_choice.h"

#include <array>
#include <cctype>

namespace {

constexpr std::array<std::string_view, 4> SoftwareNames = {"llvmpipe", "softpipe", "swrast", "software rasterizer"};

bool ContainsIgnoringCase(std::string_view text, std::string_view part) {
  if (part.size() > text.size()) return false;
  for (std::size_t start = 0; start + part.size() <= text.size(); ++start) {
    bool same = true;
    for (std::size_t i = 0; i < part.size() && same; ++i) {
      same = std::tolower(static_cast<unsigned char>(text[start + i])) == part[i];
    }
    if (same) return true;
  }
  return false;
}

}  // namespace

bool IsSoftwareRendererName(std::string_view renderer) {
  for (std::string_view name : SoftwareNames) {
    if (ContainsIgnoringCase(renderer, name)) return true;
  }
  return false;
}
