// The text-fit check of the whole game: every view template and every form-gallery sample, built
// in each language at each window size, its labels measured with the shipped fonts.
#pragma once

#include <ostream>
#include <vector>

#include "engine/render.h"
#include "platform/localization.h"

namespace qm {

struct TextFitRun {
  std::vector<Language> languages{Language::en, Language::fr, Language::es};
  std::vector<eng::Vec2> sizes{{540, 960}, {1080, 2400}, {1280, 720}};
};

// Writes one line a fault ("MainUI [es 540x960] UICanvas/.../NoadBtn/Text: "Sin anuncios" wraps
// onto 2 lines in its button ...") and a summary line. Returns the number of faults, or -1 when
// the fonts cannot be measured (no SDL_ttf).
int CheckTextFit(const TextFitRun& run, std::ostream& out);

}  // namespace qm
