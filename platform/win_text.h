// GDI text and frames: fonts, text drawn into a device context, and the
// classic three-dimensional edges. Every face maps to DejaVu Sans (weight 600
// and above to DejaVu Sans Bold). Text bytes are UTF-8; an invalid sequence
// shows a replacement mark. The system colours are those of the classic look.
#pragma once

#include "platform/win_types.h"

using HFONT = struct HFONT__*;

inline constexpr int FW_NORMAL = 400;
inline constexpr int FW_BOLD = 700;
inline constexpr DWORD ANSI_CHARSET = 0;
inline constexpr DWORD OUT_TT_ONLY_PRECIS = 7;
inline constexpr DWORD CLIP_DEFAULT_PRECIS = 0;
inline constexpr DWORD ANTIALIASED_QUALITY = 4;
inline constexpr DWORD DEFAULT_PITCH = 0;
inline constexpr DWORD FF_DONTCARE = 0;

// A positive height is the cell height in pixels (ascent + descent), a
// negative one the character height. Null, with one line on standard error
// naming the file, when the face's file is missing.
HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                  DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outputPrecision, DWORD clipPrecision,
                  DWORD quality, DWORD pitchAndFamily, LPCSTR faceName);

inline constexpr int TRANSPARENT = 1;
inline constexpr int OPAQUE = 2;

COLORREF SetTextColor(HDC deviceContext, COLORREF color);
int SetBkMode(HDC deviceContext, int mode);

// Draws the text with its cell's top-left corner at (x, y).
BOOL TextOutA(HDC deviceContext, int x, int y, LPCSTR text, int length);
// The text's width and the font's cell height.
BOOL GetTextExtentPoint32A(HDC deviceContext, LPCSTR text, int length, SIZE* size);

inline constexpr UINT DT_LEFT = 0x00000000;
inline constexpr UINT DT_SINGLELINE = 0x00000020;
inline constexpr UINT DT_PATH_ELLIPSIS = 0x00004000;

// The text at the rectangle's top-left corner, clipped to it. With
// DT_PATH_ELLIPSIS a text that does not fit keeps its part from the last
// "/" or "\" on and as much of its start as fits, joined by "..."; when even
// that part does not fit it is cut at the end. Answers the line height.
int DrawTextA(HDC deviceContext, LPCSTR text, int length, RECT* rect, UINT format);

inline constexpr UINT BDR_RAISEDOUTER = 0x0001;
inline constexpr UINT BDR_SUNKENOUTER = 0x0002;
inline constexpr UINT BDR_RAISEDINNER = 0x0004;
inline constexpr UINT BDR_SUNKENINNER = 0x0008;
inline constexpr UINT EDGE_RAISED = BDR_RAISEDOUTER | BDR_RAISEDINNER;
inline constexpr UINT EDGE_SUNKEN = BDR_SUNKENOUTER | BDR_SUNKENINNER;
inline constexpr UINT BF_RECT = 0x000F;

// The classic two-pixel edge inside the rectangle (all four sides).
BOOL DrawEdge(HDC deviceContext, RECT* rect, UINT edge, UINT flags);

inline constexpr int COLOR_WINDOW = 5;
inline constexpr int COLOR_WINDOWTEXT = 8;
inline constexpr int COLOR_BTNFACE = 15;
inline constexpr int COLOR_BTNSHADOW = 16;
inline constexpr int COLOR_BTNTEXT = 18;
inline constexpr int COLOR_BTNHIGHLIGHT = 20;
inline constexpr int COLOR_3DDKSHADOW = 21;
inline constexpr int COLOR_3DLIGHT = 22;

DWORD GetSysColor(int index);
HBRUSH GetSysColorBrush(int index);
