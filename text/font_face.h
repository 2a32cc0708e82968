// The engine-side handles of one face, shared by the layout and the glyph
// cache (internal to the renderer).
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb.h>

namespace tivra::printing {

struct FontFace {
  FT_Face ft = nullptr;
  hb_font_t* hb = nullptr;
  float units_per_em = 1000.0f;
  float ascent_per_em = 0.0f;   // above the baseline, positive
  float descent_per_em = 0.0f;  // below the baseline, positive
  bool embedded = false;

  ~FontFace() {
    if (hb) hb_font_destroy(hb);
    if (ft) FT_Done_Face(ft);
  }
  bool has_char(char32_t cp) const { return ft && FT_Get_Char_Index(ft, cp) != 0; }
};

}  // namespace tivra::printing
