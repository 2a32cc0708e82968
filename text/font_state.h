// The text engine's state for the whole process: the font system (the two
// embedded faces, fallback faces found through fontconfig, their shaping
// fonts) and the cache of rasterised glyphs, each behind its own mutex. Every
// render locks `font_system` first and `glyph_cache` second.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

namespace tivra::printing {

// One loaded face: FreeType for outlines, HarfBuzz for shaping (in font
// units, unhinted, so layout does not depend on the size's hinting).
struct FontFace;

class FontSystem {
 public:
  FontSystem();
  ~FontSystem();
  FontSystem(const FontSystem&) = delete;
  FontSystem& operator=(const FontSystem&) = delete;

  // The embedded "IBM Plex Sans Arabic" face of the weight; null only when
  // the engine could not start.
  FontFace* primary(bool bold);
  // The face that draws `cp`: the primary face when it has the character,
  // else an installed face that has it, else the primary face (which draws
  // its missing-glyph box).
  FontFace* face_for(char32_t cp, bool bold);

  struct Engine;

 private:
  FontFace* fallback_for(char32_t cp, bool bold);
  FontFace* load_file_face(const std::string& file, int index);

  std::unique_ptr<Engine> engine_;
  std::vector<std::unique_ptr<FontFace>> faces_;
  FontFace* regular_ = nullptr;
  FontFace* bold_ = nullptr;
  std::map<std::pair<char32_t, bool>, FontFace*> fallback_by_char_;
  std::map<std::pair<std::string, int>, FontFace*> faces_by_file_;
};

// A rasterised glyph: coverage (one byte a pixel) or, for a colour glyph,
// its own RGBA; `left`/`top` place it relative to the pen position.
struct CachedGlyph {
  int left = 0;
  int top = 0;
  int width = 0;
  int rows = 0;
  bool colour = false;
  std::vector<std::uint8_t> pixels;
};

class GlyphCache {
 public:
  // The glyph `glyph_id` of `face` at `size` dots, rasterised on first use.
  const CachedGlyph& glyph(FontFace& face, std::uint32_t glyph_id, float size);
  std::size_t size() const { return glyphs_.size(); }

 private:
  std::map<std::tuple<const FontFace*, std::uint32_t, std::int32_t>, CachedGlyph> glyphs_;
};

struct FontState {
  struct LockedFontSystem {
    std::mutex mutex;
    FontSystem value;
  } font_system;
  struct LockedGlyphCache {
    std::mutex mutex;
    GlyphCache value;
  } glyph_cache;
};

// Builds the font system from the installed fonts (as fontconfig finds them,
// honouring FONTCONFIG_FILE) and the two embedded faces; the glyph cache
// starts empty. Cannot fail.
std::unique_ptr<FontState> new_font_state();

}  // namespace tivra::printing
