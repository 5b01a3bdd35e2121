// Clippers and palettes: what blits into a surface may write, and the
// colours of 8-bit modes (which none of the offered modes has).
#include <algorithm>
#include <cstring>

#include "platform/directdraw7/objects.h"
#include "platform/window_state.h"

namespace platform::ddraw {

Clipper::Clipper(DirectDraw& maker) : Offspring(maker) { ++LiveCounts().clippers; }

Clipper::~Clipper() { --LiveCounts().clippers; }

HRESULT Clipper::SetHWnd(DWORD flags, HWND window) {
  if (const HRESULT fault = TakeFault(Fault::kSetHWnd); FAILED(fault)) {
    return fault;
  }
  if (flags != 0 || !ReadWindowState(window)) {
    return DDERR_INVALIDPARAMS;
  }
  window_ = window;
  hasClipList_ = false;
  clipList_.clear();
  return DD_OK;
}

HRESULT Clipper::SetClipList(const RGNDATA* clipList, DWORD flags) {
  if (const HRESULT fault = TakeFault(Fault::kSetClipList); FAILED(fault)) {
    return fault;
  }
  if (window_ != nullptr) {
    return DDERR_CLIPPERISUSINGHWND;
  }
  if (flags != 0) {
    return DDERR_INVALIDPARAMS;
  }
  if (clipList == nullptr) {
    hasClipList_ = false;
    clipList_.clear();
    return DD_OK;
  }
  const RGNDATAHEADER& header = clipList->rdh;
  if (header.dwSize != sizeof(RGNDATAHEADER) || header.iType != RDH_RECTANGLES ||
      std::uint64_t{header.nCount} * sizeof(RECT) > header.nRgnSize) {
    return DDERR_INVALIDCLIPLIST;
  }
  clipList_.resize(header.nCount);
  if (!clipList_.empty()) {
    std::memcpy(clipList_.data(), clipList->Buffer, clipList_.size() * sizeof(RECT));
  }
  hasClipList_ = true;
  return DD_OK;
}

std::vector<RECT> Clipper::Areas(const RECT& bounds) const {
  return hasClipList_ ? clipList_ : std::vector<RECT>{bounds};
}

Palette::Palette(DirectDraw& maker, const PALETTEENTRY* entries) : Offspring(maker) {
  std::copy_n(entries, entries_.size(), entries_.begin());
  ++LiveCounts().palettes;
}

Palette::~Palette() { --LiveCounts().palettes; }

HRESULT Palette::SetEntries(DWORD, DWORD start, DWORD count, const PALETTEENTRY* entries) {
  if (const HRESULT fault = TakeFault(Fault::kSetEntries); FAILED(fault)) {
    return fault;
  }
  if (entries == nullptr || std::uint64_t{start} + count > entries_.size()) {
    return DDERR_INVALIDPARAMS;
  }
  std::copy_n(entries, count, entries_.begin() + start);
  return DD_OK;
}

}  // namespace platform::ddraw
