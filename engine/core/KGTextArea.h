// Text areas: lines of text with inline escape sequences ("^A", "^C", "^F",
// "^K", "^L") drawn with bitmap fonts, laid out one or two lines per row or
// over columns, and aligned around an interpolated location.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/KGBaseObject.h"
#include "engine/core/KGError.h"
#include "engine/templates/KGeometry.h"
#include "engine/templates/KTVectorP.h"

class KGraphicsEngine;
class KGFont;

enum KGTextAreaType : std::int32_t {
  KGTextAreaOneLinePerRow = 0,
  KGTextAreaTwoLinesPerRow = 1,
  KGTextAreaColumns = 2,
};

// Horizontal: left, right, centre. Vertical: bottom, centre, anything else top.
enum KGTextAreaAlign : std::int32_t {
  KGTextAreaAlignLeft = 0,
  KGTextAreaAlignRight = 1,
  KGTextAreaAlignTop = 2,
  KGTextAreaAlignBottom = 3,
  KGTextAreaAlignCenter = 4,
};

class KGTextAreaState : public KGStateBase {
 public:
  void InterpolateState(KGStateBase* previous, KGStateBase* current, float amount) override;
  KGPointReal GetLocation() const { return KGPointReal(x, y); }

  double x = 0.0;
  double y = 0.0;
};

// Where a column's text starts (left), ends (right) or is centred.
struct KGTextAreaColumn {
  KGTextAreaAlign alignment = KGTextAreaAlignLeft;
  double position = 0.0;
};

class KGTextArea : public KGBaseObject, public KGTextAreaState {
 public:
  KGTextArea(KGraphicsEngine* engine, int id);
  ~KGTextArea() override;

  // The interpolated location of the text area being drawn.
  static KGTextAreaState CurState;

  // The initial text is a format string without arguments.
  KGError Set(KGTextAreaType type, KGTextAreaAlign horzAlign, KGTextAreaAlign vertAlign, int fontId,
              std::uint32_t viewPortId, std::uint32_t levelId, std::uint32_t layerId, double x, double y,
              const char* text, int zOrder, std::uint8_t alpha, double clipX, double clipY, double clipWidth,
              double clipHeight, double kerning, double leading, std::uint32_t color);

  // Each "\n" of the result starts the next line; missing lines are added.
  void SetText(int line, const char* format, ...) __attribute__((format(printf, 3, 4)));
  // The same for text that is not a program literal: it is never formatted.
  void SetTextUnformatted(int line, const char* text);
  void AppendText(int line, const char* format, ...) __attribute__((format(printf, 3, 4)));
  void AppendTextUnformatted(int line, const char* text);
  // The line's own buffer, or null for an empty line or one out of range.
  char* GetText(int line);
  int GetNumTextLines() const;
  int GetNumRows() const;
  bool DeleteText(int first, int last);
  void ClearText();

  bool InsertEscapeSequence(int line, int position, const char* text);
  // Code 0 clears every escape.
  bool ClearEscapeSequence(int first, int last, char code);
  void ClearAllEscapeSequences();
  // Each answers a buffer of the text area that the next call of the same
  // builder overwrites.
  char* FontToEscapeSequence(int fontId);
  char* ColorToEscapeSequence(std::uint32_t color);
  char* AlphaToEscapeSequence(std::uint8_t alpha);

  void SetNumColumns(int count);
  // A negative index sets every column k to position k x value.
  void SetColumn(int index, KGTextAreaAlign alignment, double value);
  int GetNumColumns() const { return columns_->NumItems(); }

  void SetDefaultFont(int fontId);
  KGFont* GetDefaultFont() const { return defaultFont_; }
  void SetDefaultKerning(double kerning) { defaultKerning_ = kerning; }
  double GetDefaultKerning() const { return defaultKerning_; }
  void SetDefaultLeading(double leading) { defaultLeading_ = leading; }
  double GetDefaultLeading() const { return defaultLeading_; }
  void SetDefaultColor(std::uint32_t color) { defaultColor_ = color; }
  std::uint32_t GetDefaultColor() const { return defaultColor_; }
  void SetDefaultAlpha(std::uint8_t alpha) { defaultAlpha_ = alpha; }
  std::uint8_t GetDefaultAlpha() const { return defaultAlpha_; }
  void SetHorzAlign(KGTextAreaAlign align) { horzAlign_ = align; }
  KGTextAreaAlign GetHorzAlign() const { return horzAlign_; }
  void SetVertAlign(KGTextAreaAlign align) { vertAlign_ = align; }
  KGTextAreaAlign GetVertAlign() const { return vertAlign_; }
  void SetAlign(KGTextAreaAlign horz, KGTextAreaAlign vert) {
    horzAlign_ = horz;
    vertAlign_ = vert;
  }
  void SetType(KGTextAreaType type) { type_ = type; }
  KGTextAreaType GetType() const { return type_; }
  void SetUseIntegerCoordinates(bool use) { useIntegerCoordinates_ = use; }
  bool GetUseIntegerCoordinates() const { return useIntegerCoordinates_; }
  void SetLocation(KGPointReal location) {
    x = location.x;
    y = location.y;
  }
  void SetLocationX(double newX) { x = newX; }
  void SetLocationY(double newY) { y = newY; }
  void SetClipRect(double clipX, double clipY, double clipWidth, double clipHeight) {
    clipRect_ = KRect(clipX, clipY, clipX + clipWidth, clipY + clipHeight);
  }
  void SetClipRect(double clipX, double clipY) {
    clipRect_.left = clipX;
    clipRect_.top = clipY;
  }
  KRect GetClipRect() const { return clipRect_; }
  int GetID() const { return GetInstanceID(); }

  void Update();
  // The next draw starts from the current location, without interpolation.
  void InvalidateState() { previousValid_ = false; }

  // False only when there are no lines.
  bool Draw() override;

 private:
  friend class KGTextLayout;

  void StoreLines(int line, const char* text);
  void ReplaceLine(int line, const char* text, std::size_t length);
  bool ReplaceExistingLine(int line, const std::string& text);

  KGTextAreaType type_ = KGTextAreaOneLinePerRow;
  KGTextAreaAlign horzAlign_ = KGTextAreaAlignLeft;
  KGTextAreaAlign vertAlign_ = KGTextAreaAlignLeft;
  KGFont* defaultFont_ = nullptr;
  double defaultKerning_ = 0.0;
  double defaultLeading_ = 0.0;
  std::uint32_t defaultColor_ = 0;
  std::uint8_t defaultAlpha_ = 0;
  KTVectorP<KGTextAreaColumn*>* columns_ = nullptr;
  KRect clipRect_;
  bool useIntegerCoordinates_ = false;
  KTVectorP<char*>* lines_ = nullptr;
  KGTextAreaState previous_;
  bool previousValid_ = false;
  char fontEscape_[14] = {};
  char colorEscape_[12] = {};
  char alphaEscape_[7] = {};
};
