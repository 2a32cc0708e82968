/*
 * Loads faces for shaping and drawing, finds substitutes for characters the embedded faces lack,
 * and rasterises glyphs on demand. FontSystem owns every face in faces_ and hands out plain
 * pointers, which stay valid until it is destroyed because the vector holds unique_ptrs and
 * nothing is removed earlier. Failed lookups are remembered like successful ones. GlyphCache keys
 * on a face's address, so it relies on that same stability.
 */
#include "text/font_state.h"

#include <fontconfig/fontconfig.h>
#include <hb-ot.h>

#include <cmath>
#include <cstring>
#include <span>

#include "core/log.h"
#include "text/font_face.h"
#include "text/fonts/embedded_fonts.h"

namespace tivra::printing {

namespace {

constexpr const char* log_target = "tivra_pos_lib::printing::renderer";

// Needs face.hb set and scaled to its units per em, so the extents arrive in font units. HarfBuzz
// gives the descender as a negative number: -250 at 1000 units per em is stored as 0.25.
void read_metrics(FontFace& face) {
  hb_font_extents_t extents{};
  hb_font_get_h_extents(face.hb, &extents);
  face.units_per_em = static_cast<float>(hb_face_get_upem(hb_font_get_face(face.hb)));
  face.ascent_per_em = static_cast<float>(extents.ascender) / face.units_per_em;
  face.descent_per_em = static_cast<float>(-extents.descender) / face.units_per_em;
}

// Shaping in font units: the layout scales advances by size / upem itself.
hb_font_t* shaping_font(hb_blob_t* blob, int index) {
  // Each HarfBuzz object holds a reference to the one beneath it: the font keeps the face and the
  // face keeps the blob. That is why the local face can be released here, and why callers release
  // their blob straight after this call.
  hb_face_t* face = hb_face_create(blob, static_cast<unsigned>(index));
  hb_font_t* font = hb_font_create(face);
  hb_face_destroy(face);
  const int upem = static_cast<int>(hb_face_get_upem(hb_font_get_face(font)));
  hb_font_set_scale(font, upem, upem);
  return font;
}

}  // namespace

// Either handle may be null after a partial start, and the destructor skips those. The library
// must outlive every FontFace, since FT_Done_FreeType also frees the faces still open in it.
struct FontSystem::Engine {
  FT_Library library = nullptr;
  FcConfig* fontconfig = nullptr;
  ~Engine() {
    if (fontconfig) FcConfigDestroy(fontconfig);
    if (library) FT_Done_FreeType(library);
  }
};

FontSystem::FontSystem() : engine_(std::make_unique<Engine>()) {
  if (FT_Init_FreeType(&engine_->library) != 0) {
    // regular_ and bold_ stay null too, so primary() answers null and callers have to check for
    // it.
    engine_->library = nullptr;
    log::error(log_target, "The font engine could not start; printed text will be blank.");
    return;
  }
  // The installed fonts serve only as fallback for characters the embedded
  // family lacks (such as the powered-by star).
  engine_->fontconfig = FcInitLoadConfigAndFonts();
  // Neither FreeType nor the read-only blob copies the bytes; both keep pointing into the array,
  // which must therefore outlive the face.
  auto load_embedded = [&](std::span<const unsigned char> bytes) -> FontFace* {
    auto face = std::make_unique<FontFace>();
    face->embedded = true;
    if (FT_New_Memory_Face(engine_->library, bytes.data(), static_cast<FT_Long>(bytes.size()), 0, &face->ft) != 0) {
      face->ft = nullptr;
      log::error(log_target, "An embedded receipt face could not be loaded.");
      return nullptr;
    }
    hb_blob_t* blob = hb_blob_create(reinterpret_cast<const char*>(bytes.data()), static_cast<unsigned>(bytes.size()),
                                     HB_MEMORY_MODE_READONLY, nullptr, nullptr);
    face->hb = shaping_font(blob, 0);
    hb_blob_destroy(blob);
    read_metrics(*face);
    faces_.push_back(std::move(face));
    return faces_.back().get();
  };
  regular_ = load_embedded(embedded_regular_face());
  bold_ = load_embedded(embedded_bold_face());
}

FontSystem::~FontSystem() {
  faces_.clear();  // faces before the library that made them
}

FontFace* FontSystem::primary(bool bold) { return bold ? bold_ : regular_; }

FontFace* FontSystem::face_for(char32_t cp, bool bold) {
  FontFace* main = primary(bold);
  // A null primary passes straight through, without a search for a substitute.
  if (main == nullptr || main->has_char(cp)) return main;
  FontFace* other = fallback_for(cp, bold);
  return other != nullptr ? other : main;
}

// Asks fontconfig for the installed fonts in order of closeness to the wanted weight and upright
// slant, and takes the first that really has the character. The answer, null included, is kept per
// character and weight, so the costly sort runs once for each pair.
FontFace* FontSystem::fallback_for(char32_t cp, bool bold) {
  const auto key = std::make_pair(cp, bold);
  if (auto it = fallback_by_char_.find(key); it != fallback_by_char_.end()) return it->second;
  FontFace* found = nullptr;
  if (engine_->fontconfig != nullptr) {
    FcPattern* pattern = FcPatternCreate();
    FcCharSet* wanted = FcCharSetCreate();
    FcCharSetAddChar(wanted, cp);
    FcPatternAddCharSet(pattern, FC_CHARSET, wanted);
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(engine_->fontconfig, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcFontSet* set = FcFontSort(engine_->fontconfig, pattern, FcFalse, nullptr, &result);
    for (int i = 0; set != nullptr && i < set->nfont && found == nullptr; ++i) {
      FcCharSet* has = nullptr;
      FcChar8* file = nullptr;
      int index = 0;
      if (FcPatternGetCharSet(set->fonts[i], FC_CHARSET, 0, &has) != FcResultMatch || !FcCharSetHasChar(has, cp) ||
          FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) != FcResultMatch)
        continue;
      FcPatternGetInteger(set->fonts[i], FC_INDEX, 0, &index);
      // `file` belongs to the pattern inside `set`, so it has to be used before the set is
      // destroyed below.
      found = load_file_face(reinterpret_cast<const char*>(file), index);
      // Fontconfig's character set and the face's own character map can disagree; the face
      // decides, and the search goes on. The rejected face stays loaded and may still serve
      // another character.
      if (found != nullptr && !found->has_char(cp)) found = nullptr;
    }
    if (set != nullptr) FcFontSetDestroy(set);
    FcCharSetDestroy(wanted);
    FcPatternDestroy(pattern);
  }
  fallback_by_char_[key] = found;
  return found;
}

// Two characters found in the same file share one face. A failure is stored as null, so a broken
// file is tried and logged once per index.
FontFace* FontSystem::load_file_face(const std::string& file, int index) {
  const auto key = std::make_pair(file, index);
  if (auto it = faces_by_file_.find(key); it != faces_by_file_.end()) return it->second;
  FontFace* loaded = nullptr;
  auto face = std::make_unique<FontFace>();
  hb_blob_t* blob = hb_blob_create_from_file_or_fail(file.c_str());
  if (blob != nullptr && FT_New_Face(engine_->library, file.c_str(), index, &face->ft) == 0) {
    face->hb = shaping_font(blob, index);
    read_metrics(*face);
    faces_.push_back(std::move(face));
    loaded = faces_.back().get();
  } else {
    // ~FontFace must not hand FreeType a face that was never opened.
    face->ft = nullptr;
    log::warn(log_target, "A fallback font could not be loaded: " + file);
  }
  if (blob != nullptr) hb_blob_destroy(blob);
  faces_by_file_[key] = loaded;
  return loaded;
}

const CachedGlyph& GlyphCache::glyph(FontFace& face, std::uint32_t glyph_id, float size) {
  // FreeType counts sizes in 1/64 units: 12.5 becomes 800, and at 72 dpi a point is a pixel, so
  // that is 12.5 pixels per em. Sizes that round to the same 1/64 share an entry.
  const auto size_26_6 = static_cast<std::int32_t>(std::lround(size * 64.0f));
  const auto key = std::make_tuple(&face, glyph_id, size_26_6);
  if (auto it = glyphs_.find(key); it != glyphs_.end()) return it->second;
  CachedGlyph out;
  FT_Face ft = face.ft;
  // The size is state of the shared FT_Face, so it is set again before each load. If one of the
  // three steps fails, the glyph stays empty.
  if (ft != nullptr && FT_Set_Char_Size(ft, 0, size_26_6, 72, 72) == 0 &&
      FT_Load_Glyph(ft, glyph_id, FT_LOAD_NO_HINTING | FT_LOAD_COLOR) == 0 &&
      FT_Render_Glyph(ft->glyph, FT_RENDER_MODE_NORMAL) == 0) {
    const FT_Bitmap& bm = ft->glyph->bitmap;
    out.left = ft->glyph->bitmap_left;
    out.top = ft->glyph->bitmap_top;
    out.width = static_cast<int>(bm.width);
    out.rows = static_cast<int>(bm.rows);
    out.colour = bm.pixel_mode == FT_PIXEL_MODE_BGRA;
    const int channels = out.colour ? 4 : 1;
    if (bm.pixel_mode == FT_PIXEL_MODE_GRAY || out.colour) {
      out.pixels.resize(static_cast<std::size_t>(out.width) * out.rows * channels);
      for (int r = 0; r < out.rows; ++r) {
        // FreeType may pad its rows, while the cache packs them. With a width of 5 and a pitch of
        // 8, row 2 is read from byte 16 and written at byte 10.
        const unsigned char* src = bm.buffer + static_cast<std::ptrdiff_t>(r) * bm.pitch;
        std::memcpy(out.pixels.data() + static_cast<std::size_t>(r) * out.width * channels, src,
                    static_cast<std::size_t>(out.width) * channels);
      }
    } else {
      // Other pixel formats are not copied; a zero size keeps the dimensions in step with the
      // empty pixel buffer.
      out.width = out.rows = 0;
    }
  }
  // Empty results are cached as well. Map nodes do not move, so the reference stays valid when
  // later glyphs are added.
  return glyphs_.emplace(key, std::move(out)).first->second;
}

std::unique_ptr<FontState> new_font_state() { return std::make_unique<FontState>(); }

}  // namespace tivra::printing
