// Text areas: creation settings, line editing, escape-sequence editing and
// builders, columns and the saved state; layout and drawing are in
// KGTextLayout.
#include "engine/core/KGTextArea.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/core/KGFont.h"
#include "engine/core/KGTextLayout.h"
#include "engine/core/KGraphicsEngine.h"

// Keeps a text area's lines as separately allocated strings, with null for an emptied line, and
// edits a line by building a new buffer and replacing the old one. Formatted calls are first
// reduced to a plain string and then share the path of the unformatted ones. The line list exists
// only after Set has succeeded; until then the text calls change nothing. Update records the
// location, and Draw blends that record with the present location into the shared CurState before
// handing over to a layout object made for that one draw.
KGTextAreaState KGTextArea::CurState;

namespace {

// The length excludes the terminator, and the source need not end there, so a piece from the
// middle of a longer string can be copied.
char* CopyOf(const char* text, std::size_t length) {
  char* copy = new char[length + 1];
  std::memcpy(copy, text, length);
  copy[length] = '\0';
  return copy;
}

std::string Format(const char* format, va_list args) {
  va_list measure;
  // The first vsnprintf uses up the list it is given, so measuring works on a copy and args stays
  // fresh for the real pass.
  va_copy(measure, args);
  const int length = std::vsnprintf(nullptr, 0, format, measure);
  va_end(measure);
  // A formatting error (negative) and an empty result both come back as an empty string.
  if (length <= 0) return std::string();
  std::vector<char> buffer(static_cast<std::size_t>(length) + 1);
  std::vsnprintf(buffer.data(), buffer.size(), format, args);
  return std::string(buffer.data(), static_cast<std::size_t>(length));
}

// An initial text is a format without arguments: only "%%" means anything,
// and nothing in it is ever read as a conversion.
std::string WithoutFormatting(const char* text) {
  std::string plain;
  for (const char* c = text; *c != '\0'; ++c) {
    plain += *c;
    // Skips the second sign of a pair: "100%%" becomes "100%", while "%d" stays "%d".
    if (c[0] == '%' && c[1] == '%') ++c;
  }
  return plain;
}

// The line without its escapes of that code letter (every escape for 0).
std::string WithoutEscapes(const char* line, char code) {
  std::string kept;
  for (const char* c = line; *c != '\0';) {
    if (*c != '^') {
      kept += *c++;
      continue;
    }
    // An escape runs from one caret to the next, or to the end of the line when it is not closed.
    // With code 'C', "^A128^Hi^CFF0000^" keeps "^A128^Hi".
    const char* close = std::strchr(c + 1, '^');
    const char* end = close != nullptr ? close + 1 : c + std::strlen(c);
    if (code != 0 && c[1] != code) kept.append(c, static_cast<std::size_t>(end - c));
    c = end;
  }
  return kept;
}

}  // namespace

// An amount of 0 gives the previous location and 1 the current one; from 10 to 20 at 0.25 gives
// 12.5. Both arguments must really be KGTextAreaState objects, as the casts are unchecked.
void KGTextAreaState::InterpolateState(KGStateBase* previous, KGStateBase* current, float amount) {
  const auto& from = *static_cast<KGTextAreaState*>(previous);
  const auto& to = *static_cast<KGTextAreaState*>(current);
  x = from.x + (to.x - from.x) * amount;
  y = from.y + (to.y - from.y) * amount;
}

KGTextArea::KGTextArea(KGraphicsEngine* engine, int id) : KGBaseObject(engine, KGObjectTextArea, id) {
  if (engine == nullptr) return;
  columns_ = new KTVectorP<KGTextAreaColumn*>(4, DefaultDeleteObject, VectorSortNone);
  // The list must already exist here, because SetNumColumns clears it before filling it.
  SetNumColumns(2);
}

KGTextArea::~KGTextArea() {
  delete columns_;
  delete lines_;
}

KGError KGTextArea::Set(KGTextAreaType type, KGTextAreaAlign horzAlign, KGTextAreaAlign vertAlign, int fontId,
                        std::uint32_t viewPortId, std::uint32_t levelId, std::uint32_t layerId, double newX,
                        double newY, const char* text, int zOrder, std::uint8_t alpha, double clipX, double clipY,
                        double clipWidth, double clipHeight, double kerning, double leading, std::uint32_t color) {
  x = newX;
  y = newY;
  type_ = type;
  SetAlign(horzAlign, vertAlign);
  SetZOrder(zOrder);
  SetClipRect(clipX, clipY, clipWidth, clipHeight);
  SetDefaultFont(fontId);
  defaultKerning_ = kerning;
  defaultLeading_ = leading;
  defaultAlpha_ = alpha;
  // Drops the top byte, so 0xFF102030 is kept as 0x102030.
  defaultColor_ = color & 0x00FFFFFF;
  if (clipWidth < 0.0 || clipHeight < 0.0) {
    return KGError("Invalid Text Area Dimensions\nWidth: %g  Height: %g", clipWidth, clipHeight);
  }
  // A negative id is accepted without a font. The layout gives runs without a font no width and
  // does not draw them, unless an escape selects a font first.
  if (fontId >= 0 && defaultFont_ == nullptr) return KGError("Failed to Find Default Font\nFont ID: %i", fontId);
  KGError error = BindToEngine(viewPortId, levelId, layerId);
  if (error.IsError()) return error;
  // Created after the checks, so a first Set that fails leaves no line list, although the settings
  // above are already changed.
  lines_ = new KTVectorP<char*>(10, DefaultDeleteArray, VectorSortNone);
  if (text != nullptr) StoreLines(0, WithoutFormatting(text).c_str());
  return KGError();
}

void KGTextArea::SetText(int line, const char* format, ...) {
  // A null format empties the line instead of reaching vsnprintf.
  if (format == nullptr) return StoreLines(line, nullptr);
  va_list args;
  va_start(args, format);
  const std::string text = Format(format, args);
  va_end(args);
  StoreLines(line, text.c_str());
}

void KGTextArea::SetTextUnformatted(int line, const char* text) { StoreLines(line, text); }

// Pads with empty lines up to the first one, then stores one line per piece
// between newlines; a final newline adds no line.
void KGTextArea::StoreLines(int line, const char* text) {
  if (lines_ == nullptr || line < 0) return;
  while (lines_->NumItems() < line) lines_->Add(nullptr);
  // The loop below would not run for an empty text, so the line is emptied here.
  if (text == nullptr || *text == '\0') return ReplaceLine(line, nullptr, 0);
  for (const char* piece = text; *piece != '\0'; ++line) {
    const char* newline = std::strchr(piece, '\n');
    const std::size_t length = newline != nullptr ? static_cast<std::size_t>(newline - piece) : std::strlen(piece);
    ReplaceLine(line, piece, length);
    piece += length;
    if (*piece == '\n') ++piece;
  }
}

// An empty piece stores an empty (null) line.
void KGTextArea::ReplaceLine(int line, const char* text, std::size_t length) {
  char* stored = length > 0 ? CopyOf(text, length) : nullptr;
  if (line < lines_->NumItems()) {
    lines_->Replace(line, stored);
  } else {
    // StoreLines has padded the list up to this index, so the added item lands exactly at line.
    lines_->Add(stored);
  }
}

// Unlike ReplaceLine, this stores an empty text as a non-null empty string.
bool KGTextArea::ReplaceExistingLine(int line, const std::string& text) {
  return lines_->Replace(line, CopyOf(text.c_str(), text.size()));
}

void KGTextArea::AppendText(int line, const char* format, ...) {
  if (format == nullptr) return;
  va_list args;
  va_start(args, format);
  const std::string text = Format(format, args);
  va_end(args);
  AppendTextUnformatted(line, text.c_str());
}

void KGTextArea::AppendTextUnformatted(int line, const char* text) {
  // Appending never adds lines: a line out of range is ignored. Newlines in the text stay inside
  // the line and do not split it.
  if (lines_ == nullptr || line < 0 || line >= lines_->NumItems() || text == nullptr || *text == '\0') return;
  const char* old = lines_->Get(line);
  // The joined string is complete before the old buffer is replaced, so text may even point into
  // this same line.
  ReplaceExistingLine(line, std::string(old != nullptr ? old : "") + text);
}

char* KGTextArea::GetText(int line) { return lines_ != nullptr ? lines_->Get(line) : nullptr; }

int KGTextArea::GetNumTextLines() const { return lines_ != nullptr ? lines_->NumItems() : 0; }

int KGTextArea::GetNumRows() const {
  const int count = GetNumTextLines();
  // Needed because the rounding below would answer 1 for no lines: (0 - 1) / 2 + 1.
  if (count == 0) return 0;
  switch (type_) {
    case KGTextAreaOneLinePerRow:
      return count;
    case KGTextAreaTwoLinesPerRow:
      return (count - 1) / 2 + 1;
    case KGTextAreaColumns:
      // Rounds up, so a partly filled row counts: 5 lines in 2 columns give 4 / 2 + 1 = 3 rows.
      return (count - 1) / columns_->NumItems() + 1;
  }
  return 0;
}

bool KGTextArea::DeleteText(int first, int last) {
  if (lines_ == nullptr) return false;
  // A last below first means the single line first.
  return lines_->Remove(first, last < first ? first : last);
}

void KGTextArea::ClearText() {
  if (lines_ != nullptr) lines_->Clear();
}

bool KGTextArea::InsertEscapeSequence(int line, int position, const char* text) {
  if (lines_ == nullptr || text == nullptr || line < 0 || line >= lines_->NumItems()) return false;
  const char* old = lines_->Get(line);
  // An empty line has no positions, so it simply becomes the sequence.
  if (old == nullptr) return ReplaceExistingLine(line, text);
  if (*text == '\0') return false;
  const std::string current(old);
  // A negative position, or one past the end, appends. Positions count stored characters,
  // including those of escapes already in the line.
  const std::size_t at =
      position < 0 || static_cast<std::size_t>(position) > current.size() ? current.size() : position;
  return ReplaceExistingLine(line, current.substr(0, at) + text + current.substr(at));
}

bool KGTextArea::ClearEscapeSequence(int first, int last, char code) {
  if (lines_ == nullptr || first < 0) return false;
  if (last < first) last = first;
  // The range is checked before the first edit, so a false answer leaves the lines as they were.
  if (last >= lines_->NumItems()) return false;
  for (int line = first; line <= last; ++line) {
    const char* text = lines_->Get(line);
    if (text != nullptr) ReplaceExistingLine(line, WithoutEscapes(text, code));
  }
  return true;
}

// With no lines the last index is -1, which is raised to 0 and then fails the range check, so
// nothing happens.
void KGTextArea::ClearAllEscapeSequences() { ClearEscapeSequence(0, GetNumTextLines() - 1, 0); }

char* KGTextArea::FontToEscapeSequence(int fontId) {
  std::snprintf(fontEscape_, sizeof fontEscape_, "^F%i^", fontId < 0 ? 0 : fontId);
  return fontEscape_;
}

char* KGTextArea::ColorToEscapeSequence(std::uint32_t color) {
  // Values with a top byte need all eight digits, because the layout picks the colour slot from
  // it: 0x01FF0000 gives "^C01FF0000^" and 0xFF8000 gives "^CFF8000^".
  if (color < 0x1000000) {
    std::snprintf(colorEscape_, sizeof colorEscape_, "^C%.6X^", color & 0xFFFFFF);
  } else {
    std::snprintf(colorEscape_, sizeof colorEscape_, "^C%.8X^", color);
  }
  return colorEscape_;
}

char* KGTextArea::AlphaToEscapeSequence(std::uint8_t alpha) {
  std::snprintf(alphaEscape_, sizeof alphaEscape_, "^A%i^", alpha);
  return alphaEscape_;
}

void KGTextArea::SetNumColumns(int count) {
  columns_->Clear();
  // At least one column is kept, because row counts and the layout divide by the number of
  // columns.
  for (int i = 0; i < (count > 1 ? count : 1); ++i) columns_->Add(new KGTextAreaColumn());
}

void KGTextArea::SetColumn(int index, KGTextAreaAlign alignment, double value) {
  if (index < 0) {
    for (int k = 0; k < columns_->NumItems(); ++k) *columns_->Get(k) = KGTextAreaColumn{alignment, k * value};
  } else if (index < columns_->NumItems()) {
    *columns_->Get(index) = KGTextAreaColumn{alignment, value};
  }
}

void KGTextArea::SetDefaultFont(int fontId) { defaultFont_ = GetEngine()->GetFont(fontId); }

void KGTextArea::Update() {
  // A hidden area keeps no valid record, so when shown again it appears in place instead of
  // sliding from an old location.
  previousValid_ = GetVisibility();
  // Copies only the KGTextAreaState part of the object, which is all that interpolation reads.
  if (previousValid_) previous_ = *this;
}

bool KGTextArea::Draw() {
  if (!previousValid_ && GetVisibility()) {
    // With both ends equal, the blend below gives the current location whatever the amount.
    previous_ = *this;
    previousValid_ = true;
  }
  if (GetNumTextLines() == 0) return false;
  CurState.InterpolateState(&previous_, this, GetEngine()->GetInterpolationAmount());
  KGTextLayout layout(*this);
  layout.Draw(CurState.GetLocation());
  return true;
}
