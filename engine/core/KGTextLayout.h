// One draw of a text area: the drawing state that escapes change, the cut
// of lines into segments, the layout into rows and columns, and the calls
// to the fonts.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/templates/KGeometry.h"

class KGFont;
class KGTextArea;

class KGTextLayout {
 public:
  explicit KGTextLayout(KGTextArea& textArea);

  void Draw(KGPointReal location);

  // The next text run of the string at cursor, applying the escapes before
  // it; false (cursor null) when the string holds no more text.
  bool ParseSegment(const char*& cursor, std::string& run);
  // Character widths plus a kerning between each two characters.
  double ComputePixelWidth(const std::string& text) const;

  KGFont* CurrentFont() const { return font_; }
  double CurrentKerning() const { return kerning_; }
  double CurrentLeading() const { return leading_; }
  std::uint32_t CurrentColor(int slot) const { return colors_[slot]; }
  std::uint8_t CurrentAlpha() const { return alpha_; }

 private:
  struct Segment {
    std::string text;
    double x;
    KGFont* font;
    double kerning;
    std::uint32_t colors[2];
    std::uint8_t alpha;
  };
  struct Row {
    double y = 0.0;
    double width = 0.0;
    double start = 0.0;
    double end = 0.0;
    std::vector<Segment> segments;
  };

  void ApplyEscape(char code, const std::string& payload);
  void ApplyColorEscape(const std::string& payload);
  void LayOut();
  void AddLineSegments(const char* line, Row& row, double& x, double& rowHeight);
  void PlaceColumn(int line, Row& row, std::size_t firstSegment, double& x, double& previousOffset);
  bool StartsRow(int line) const;
  bool EndsRow(int line, int lineCount) const;
  double RowScreenStart(const Row& row, double sx) const;
  KRect ClipRect() const;
  void DrawSegment(const Segment& segment, double x, double y, KRect clip) const;

  KGTextArea& area_;
  KGFont* font_;
  double kerning_;
  double leading_;
  std::uint32_t colors_[2];
  std::uint8_t alpha_;
  std::vector<Row> rows_;
  double blockWidth_ = 0.0;
  double blockHeight_ = 0.0;
  double smallestRowStart_;
};
