#include "game/shell/EndingCreditsPages.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kFadeInStart = 500;
constexpr int kPictureFade = 500;
constexpr int kPictureFadeInEnd = 1000;
constexpr int kTextFadeInEnd = 1250;
constexpr int kTextFadeOut = 750;
// Every character takes this long to fade; the spread of their starts
// fills the rest of the 750 ms.
constexpr int kCharacterFade = 3000;

constexpr const char* kHeadingEscapes = "^L03^^CB0D0FF^";
constexpr const char* kFirstLineEscapes = "^L0^^C000000^";

constexpr EndingPage kPages[kEndingPageCount] = {
    {"Programming\nAda Quill", 45, 140, 503, 240, KGTextAreaAlignCenter},
    {"Art\nBram Okonedo", 305, 220, 167, 60, KGTextAreaAlignTop},
    {"Music\nCora Lind\n(cl.example)", 35, 60, 513, 420, KGTextAreaAlignBottom},
    {"Audio Compression Library\nOgg Vorbis\n(c) Xiph.Org Foundation", 170, 30, 320, 450, KGTextAreaAlignBottom},
    {"Special Thanks\nDorian Pellwick\nEsme Tallowby\nexample.org", 315, 140, 157, 240, KGTextAreaAlignCenter},
    {"Thanks for Playing!\nLarkmoor Game Works 2026", 320, 320, 320, 100, KGTextAreaAlignTop},
};

bool FadesOut(int page) { return page != kEndingFigurePage; }

constexpr int CharacterCount(const char* text) {
  int count = 0;
  for (const char* c = text; *c != '\0'; ++c) count += *c != '\n' ? 1 : 0;
  return count;
}

// The fade spreads the characters' starts by the count less one.
constexpr bool EveryPageHasTwoCharacters() {
  for (const EndingPage& page : kPages) {
    if (CharacterCount(page.text) < 2) return false;
  }
  return true;
}
static_assert(EveryPageHasTwoCharacters());

// How the characters fade at this moment: not at all, or by a clock t that
// runs from the fade-in's start, or back to the page's end on the way out,
// so that the first character comes first and the last goes first.
struct TextFade {
  bool fading = false;
  int t = 0;
};

TextFade TextFadeAt(const EndingMoment& at) {
  if (at.u <= kTextFadeInEnd) return {true, at.u - kFadeInStart};
  if (FadesOut(at.page) && at.u >= kEndingPageLength - kTextFadeOut) return {true, kEndingPageLength - at.u};
  return {};
}

// clamp((t - j G) F, 0, 1) x 255 with F = N / 3000 and G = (750 - 3000 / N) /
// (N - 1), worked in whole numbers so that each character reaches full alpha
// exactly when its fade ends.
int CharacterAlpha(int t, int index, int count) {
  const long long numerator = static_cast<long long>(t) * count * (count - 1) -
                              static_cast<long long>(index) * (kTextFadeOut * count - kCharacterFade);
  const long long denominator = static_cast<long long>(kCharacterFade) * (count - 1);
  return static_cast<int>(std::clamp(numerator * 255 / denominator, 0LL, 255LL));
}

}  // namespace

const EndingPage& EndingPageAt(int page) { return kPages[page]; }

EndingMoment EndingMomentAt(int t) {
  const int page = std::min(kEndingPageCount - 1, t / kEndingPageLength);
  return {page, t - page * kEndingPageLength};
}

std::uint8_t EndingPictureAlpha(const EndingMoment& at) {
  double alpha = 255.0;
  if (at.u <= kPictureFadeInEnd) {
    alpha = at.u < kFadeInStart ? 0.0 : (at.u - kFadeInStart) / static_cast<double>(kPictureFade) * 255.0;
  } else if (FadesOut(at.page) && at.u >= kEndingPageLength - kPictureFade) {
    alpha = (kEndingPageLength - at.u) / static_cast<double>(kPictureFade) * 255.0;
  }
  return static_cast<std::uint8_t>(alpha);
}

std::string EndingPageText(const EndingMoment& at) {
  const char* text = kPages[at.page].text;
  const int count = CharacterCount(text);
  const TextFade fade = TextFadeAt(at);
  std::string out = kHeadingEscapes;
  out.reserve(static_cast<std::size_t>(count) * 8 + 32);
  int line = 0;
  int index = 0;
  for (const char* c = text; *c != '\0'; ++c) {
    if (*c == '\n') {
      out += '\n';
      if (++line == 1) out += kFirstLineEscapes;
      continue;
    }
    if (fade.fading) {
      char escape[16];
      std::snprintf(escape, sizeof escape, "^A%03i^", CharacterAlpha(fade.t, index, count));
      out += escape;
    }
    out += *c;
    ++index;
  }
  return out;
}
