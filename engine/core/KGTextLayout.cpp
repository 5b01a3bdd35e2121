// Escape sequences, row and column layout, alignment and glyph drawing of
// one text-area draw.
#include "engine/core/KGTextLayout.h"

#include <algorithm>
#include <cfloat>
#include <cstdlib>
#include <cstring>

#include "engine/core/KGFont.h"
#include "engine/core/KGTextArea.h"
#include "engine/core/KGViewPort.h"
#include "engine/core/KGraphicsEngine.h"

namespace {

// Turns the lines of one text area into positioned runs of text and draws them. The current font,
// kerning, leading, colours and alpha start from the area's defaults and change as escapes are
// parsed, so a setting made in one line still holds in the next. Layout runs completely before
// drawing, because alignment needs the size of the whole block; each run therefore carries the
// state it was parsed with. Rows and block sizes are added up without being reset, so one object
// serves one Draw.
constexpr std::size_t kMaxPayload = 20;

// Characters that are not hexadecimal digits count as 0.
std::uint32_t ParseHex(const std::string& digits) {
  std::uint32_t value = 0;
  for (char c : digits) {
    std::uint32_t digit = 0;
    if (c >= '0' && c <= '9') digit = static_cast<std::uint32_t>(c - '0');
    if (c >= 'a' && c <= 'f') digit = static_cast<std::uint32_t>(c - 'a' + 10);
    if (c >= 'A' && c <= 'F') digit = static_cast<std::uint32_t>(c - 'A' + 10);
    // Each character shifts the value by four bits, so "1G" gives 0x10 and eight digits fill the
    // 32 bits.
    value = (value << 4) | digit;
  }
  return value;
}

}  // namespace

// The defaults are copied, so escapes never alter the area itself. The smallest row start begins
// at DBL_MAX so that the first row's start replaces it.
KGTextLayout::KGTextLayout(KGTextArea& textArea)
    : area_(textArea),
      font_(textArea.defaultFont_),
      kerning_(textArea.defaultKerning_),
      leading_(textArea.defaultLeading_),
      colors_{textArea.defaultColor_, 0},
      alpha_(textArea.defaultAlpha_),
      smallestRowStart_(DBL_MAX) {}

// The cursor is left on the caret that ended the run, so the next call begins with that escape.
// For "Hi^A128^you" the first call answers "Hi" with the alpha unchanged, the second sets alpha
// 128 and answers "you", and the third answers false. The caller must use the current state before
// calling again.
bool KGTextLayout::ParseSegment(const char*& cursor, std::string& run) {
  bool inEscape = false;
  bool haveCode = false;
  char code = 0;
  std::string payload;
  // The null test lets an emptied line, which is stored as null, pass as a line without text.
  for (const char* c = cursor; c != nullptr && *c != '\0'; ++c) {
    if (*c == '^') {
      // An escape takes effect at its closing caret; one left open is swallowed without effect.
      if (inEscape) ApplyEscape(code, payload);
      inEscape = !inEscape;
      haveCode = false;
      payload.clear();
    } else if (inEscape && !haveCode) {
      code = *c;
      haveCode = true;
    } else if (inEscape) {
      // Characters beyond the limit are dropped, and the shortened payload is still applied.
      if (payload.size() < kMaxPayload) payload += *c;
    } else {
      const char* end = std::strchr(c, '^');
      if (end == nullptr) end = c + std::strlen(c);
      run.assign(c, end);
      cursor = end;
      return true;
    }
  }
  // Escapes after the last text have been applied by now, so they carry over to the following
  // line.
  cursor = nullptr;
  return false;
}

void KGTextLayout::ApplyEscape(char code, const std::string& payload) {
  switch (code) {
    case 'A': {
      const int value = std::atoi(payload.c_str());
      // Values outside 0 to 255 leave the alpha as it was.
      if (value >= 0 && value <= 255) alpha_ = static_cast<std::uint8_t>(value);
      break;
    }
    case 'C':
      ApplyColorEscape(payload);
      break;
    case 'F':
      // An id for which GetFont answers null keeps the current font.
      if (KGFont* font = area_.GetEngine()->GetFont(std::atoi(payload.c_str()))) font_ = font;
      break;
    case 'K':
      kerning_ = std::atof(payload.c_str());
      break;
    case 'L':
      // LayOut reads the leading when a row ends, so the last value set in the row decides the gap
      // below it.
      leading_ = std::atof(payload.c_str());
      break;
    default:
      break;
  }
}

// RRGGBB sets slot 0; SSRRGGBB sets slot 0 when SS is 00, else slot 1.
void KGTextLayout::ApplyColorEscape(const std::string& payload) {
  if (payload.size() == 6) {
    colors_[0] = ParseHex(payload);
  } else if (payload.size() == 8) {
    const std::uint32_t value = ParseHex(payload);
    // "00FF0000" puts FF0000 in slot 0, and "01FF0000" puts it in slot 1.
    colors_[(value >> 24) == 0 ? 0 : 1] = value & 0x00FFFFFF;
  }
}

double KGTextLayout::ComputePixelWidth(const std::string& text) const {
  if (font_ == nullptr) return 0.0;
  double width = 0.0;
  for (char c : text) width += font_->GetCharWidth(c) + kerning_;
  // The loop adds a kerning after each character, so the last one is taken off: widths 5 and 7
  // with kerning 1 give 6 + 8 - 1 = 13.
  if (width != 0.0) width -= kerning_;
  return width;
}

bool KGTextLayout::StartsRow(int line) const {
  switch (area_.type_) {
    case KGTextAreaOneLinePerRow:
      return true;
    case KGTextAreaTwoLinesPerRow:
      return line % 2 == 0;
    case KGTextAreaColumns:
      return line % area_.GetNumColumns() == 0;
  }
  return false;
}

bool KGTextLayout::EndsRow(int line, int lineCount) const {
  // The last line closes its row even when the row is not full; otherwise its height and width
  // would never be counted.
  if (line == lineCount - 1) return true;
  switch (area_.type_) {
    case KGTextAreaOneLinePerRow:
      return true;
    case KGTextAreaTwoLinesPerRow:
      return line % 2 == 1;
    case KGTextAreaColumns:
      return line % area_.GetNumColumns() == area_.GetNumColumns() - 1;
  }
  return false;
}

void KGTextLayout::AddLineSegments(const char* line, Row& row, double& x, double& rowHeight) {
  std::string run;
  bool first = true;
  for (const char* cursor = line; ParseSegment(cursor, run); first = false) {
    // The measured width has no kerning after its last character, so the gap between two runs is
    // added here, with the kerning in force for the new run.
    if (!first) x += kerning_;
    // Stores the state by value, since later escapes change it before anything is drawn.
    row.segments.push_back(Segment{run, x, font_, kerning_, {colors_[0], colors_[1]}, alpha_});
    x += ComputePixelWidth(run);
    rowHeight = std::max(rowHeight, font_ != nullptr ? static_cast<double>(font_->GetFontHeight()) : 0.0);
  }
}

// Shifts the line's segments to its column; the first column's offset is
// where the row starts.
void KGTextLayout::PlaceColumn(int line, Row& row, std::size_t firstSegment, double& x, double& previousOffset) {
  const int columnCount = area_.GetNumColumns();
  const int column = line % columnCount;
  const KGTextAreaColumn& placement = *area_.columns_->Get(column);
  // An alignment other than left, right or centre keeps the offset of the column before, or 0 in
  // the first column.
  double offset = previousOffset;
  if (placement.alignment == KGTextAreaAlignLeft) offset = placement.position;
  if (placement.alignment == KGTextAreaAlignRight) offset = placement.position - x;
  // Here x is still the line's width: position 100 and width 40 give offset 80 when centred, and
  // 60 when right-aligned.
  if (placement.alignment == KGTextAreaAlignCenter) offset = placement.position - x / 2;
  for (std::size_t s = firstSegment; s < row.segments.size(); ++s) row.segments[s].x += offset;
  if (column == 0) row.start = offset;
  if (column == columnCount - 1 || line == area_.GetNumTextLines() - 1) row.end = x + offset;
  previousOffset = offset;
  // The next column is measured from zero again.
  x = 0.0;
}

void KGTextLayout::LayOut() {
  const KGTextAreaType type = area_.type_;
  // For an unknown type StartsRow would never open a row, and rows_.back() would be taken from an
  // empty list.
  if (type != KGTextAreaOneLinePerRow && type != KGTextAreaTwoLinesPerRow && type != KGTextAreaColumns) return;
  const int lineCount = area_.GetNumTextLines();
  double y = 0.0;
  double x = 0.0;
  double rowHeight = 0.0;
  double previousOffset = 0.0;
  for (int line = 0; line < lineCount; ++line) {
    if (StartsRow(line)) {
      rows_.push_back(Row{});
      rows_.back().y = y;
      x = rowHeight = previousOffset = 0.0;
    }
    Row& row = rows_.back();
    const std::size_t firstSegment = row.segments.size();
    AddLineSegments(area_.GetText(line), row, x, rowHeight);
    // The second line of a pair continues where the first ended, so it needs the same gap as two
    // neighbouring characters.
    if (type == KGTextAreaTwoLinesPerRow && line % 2 == 0) x += kerning_;
    if (type == KGTextAreaColumns) PlaceColumn(line, row, firstSegment, x, previousOffset);
    if (!EndsRow(line, lineCount)) continue;
    // Leading goes between rows but not below the last: three rows of height 10 with leading 2
    // make 12 + 12 + 10 = 34.
    if (line != lineCount - 1) rowHeight += leading_;
    blockHeight_ += rowHeight;
    y += rowHeight;
    // PlaceColumn has reset x, so the width of a column row comes from its recorded start and end.
    row.width = type == KGTextAreaColumns ? row.end - row.start : x;
    if (type == KGTextAreaColumns) smallestRowStart_ = std::min(smallestRowStart_, row.start);
    blockWidth_ = std::max(blockWidth_, row.width);
  }
}

double KGTextLayout::RowScreenStart(const Row& row, double sx) const {
  // Segments already hold their column offsets, so the smallest row start is taken off to put the
  // leftmost row at sx. With row starts 20 and 35 and sx 100, they land at 100 and 115.
  if (area_.type_ == KGTextAreaColumns) return sx - smallestRowStart_;
  if (area_.horzAlign_ == KGTextAreaAlignRight) return sx + blockWidth_ - row.width;
  // A row of width 60 in a block of width 100 is moved by 20 here, and by 40 when right-aligned.
  if (area_.horzAlign_ == KGTextAreaAlignCenter) return sx + blockWidth_ / 2 - row.width / 2;
  return sx;
}

// Without a size of its own the area clips to the viewport being drawn, or
// to the whole screen when it draws outside any viewport.
KRect KGTextLayout::ClipRect() const {
  const KRect own = area_.clipRect_;
  // If either side is zero, the area's own rectangle is not used.
  if (own.Width() != 0.0 && own.Height() != 0.0) return own;
  KGraphicsEngine* engine = area_.GetEngine();
  if (const KGViewPort* viewPort = engine->GetCurrentViewPort()) return KRect(viewPort->screen);
  return KRect(0.0, 0.0, engine->GetHorizResolution(), engine->GetVertResolution());
}

void KGTextLayout::DrawSegment(const Segment& segment, double x, double y, KRect clip) const {
  // The settings live in the font, and several segments may share one font, so all of them are set
  // again for each segment.
  KGFont* font = segment.font;
  font->SetColor(segment.colors[0], 0);
  font->SetColor(segment.colors[1], 1);
  font->SetAlpha(segment.alpha);
  font->SetClipRect(clip);
  font->SetUseIntegerCoordinates(area_.useIntegerCoordinates_);
  for (char c : segment.text) {
    // The position goes in by address and only the kerning is added below; the character's own
    // advance is left to DrawChar.
    font->DrawChar(c, &x, y);
    x += segment.kerning;
  }
}

void KGTextLayout::Draw(KGPointReal location) {
  LayOut();
  // The location is the anchor of the whole block: at x 300 with a block 200 wide, the left edge
  // is 300, 200 when centred, or 100 when right-aligned.
  double left = location.x;
  if (area_.horzAlign_ == KGTextAreaAlignRight) left -= blockWidth_;
  if (area_.horzAlign_ == KGTextAreaAlignCenter) left -= blockWidth_ / 2;
  double top = location.y;
  if (area_.vertAlign_ == KGTextAreaAlignBottom) top -= blockHeight_;
  if (area_.vertAlign_ == KGTextAreaAlignCenter) top -= blockHeight_ / 2;
  const KGPointReal screen = area_.ConvertCoords(KRect(left, top, left + blockWidth_, top + blockHeight_));
  const KRect clip = ClipRect();
  for (const Row& row : rows_) {
    const double start = RowScreenStart(row, screen.x);
    for (const Segment& segment : row.segments) {
      // DrawSegment uses the font without a check, so runs without one are skipped here.
      if (segment.font != nullptr) DrawSegment(segment, start + segment.x, screen.y + row.y, clip);
    }
  }
}
