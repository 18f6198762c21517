#include "qt/font_preload.h"

namespace mc {

struct FontPreload::System {};

FontPreload::FontPreload() = default;
FontPreload::~FontPreload() = default;
void FontPreload::ListFonts() {}
void FontPreload::Finish() {}

}  // namespace mc
