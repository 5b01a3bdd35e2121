// Default device state.
#include "platform/direct3d9/device_state.h"

#include <cstring>

namespace platform::d3d {

// Copies the bit pattern and converts nothing: 0x3F800000 becomes 1.0f. Going through memcpy
// avoids the undefined behaviour of reading a DWORD through a float pointer.
float FloatOfBits(DWORD bits) {
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// The inverse of FloatOfBits, for float settings kept in DWORD render states. A plain cast would
// turn 1.0f into 1, not 0x3F800000.
DWORD BitsOfFloat(float value) {
  DWORD bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

D3DMATRIX IdentityMatrix() {
  D3DMATRIX matrix{};
  matrix._11 = matrix._22 = matrix._33 = matrix._44 = 1.0f;
  return matrix;
}

// The valid numbers have gaps: 2 and 3 for view and projection, 16 to 23 for textures, and from
// 256 for world matrices. So 20 passes and 24 does not; kTransformCount itself is already out of
// range.
bool IsTransformSlot(DWORD state) {
  return state == D3DTS_VIEW || state == D3DTS_PROJECTION ||
         (state >= D3DTS_TEXTURE0 && state <= D3DTS_TEXTURE7) ||
         (state >= D3DTS_WORLD && state < kTransformCount);
}

namespace {

void SetDefaultRenderStates(std::array<DWORD, kRenderStateCount>& render, bool autoDepthStencil) {
  // Depth testing starts enabled only when the device was given its own depth buffer.
  render[D3DRS_ZENABLE] = autoDepthStencil ? D3DZB_TRUE : D3DZB_FALSE;
  render[D3DRS_FILLMODE] = D3DFILL_SOLID;
  render[D3DRS_SHADEMODE] = D3DSHADE_GOURAUD;
  render[D3DRS_ZWRITEENABLE] = TRUE;
  render[D3DRS_LASTPIXEL] = TRUE;
  // With ADD, these factors give source * 1 + target * 0, so turning blending on alone still
  // replaces the target pixel.
  render[D3DRS_SRCBLEND] = D3DBLEND_ONE;
  render[D3DRS_DESTBLEND] = D3DBLEND_ZERO;
  render[D3DRS_CULLMODE] = D3DCULL_CCW;
  render[D3DRS_ZFUNC] = D3DCMP_LESSEQUAL;
  render[D3DRS_ALPHAFUNC] = D3DCMP_ALWAYS;
  render[D3DRS_TEXTUREFACTOR] = 0xFFFFFFFF;
  render[D3DRS_CLIPPING] = TRUE;
  render[D3DRS_LIGHTING] = TRUE;
  render[D3DRS_COLORVERTEX] = TRUE;
  render[D3DRS_POINTSIZE] = BitsOfFloat(1.0f);
  render[D3DRS_POINTSIZE_MIN] = BitsOfFloat(1.0f);
  render[D3DRS_POINTSIZE_MAX] = BitsOfFloat(64.0f);
  render[D3DRS_MULTISAMPLEANTIALIAS] = TRUE;
  render[D3DRS_MULTISAMPLEMASK] = 0xFFFFFFFF;
  // One bit for each of the four channels, so all are written.
  render[D3DRS_COLORWRITEENABLE] = 0xF;
  render[D3DRS_BLENDOP] = D3DBLENDOP_ADD;
  render[D3DRS_SRCBLENDALPHA] = D3DBLEND_ONE;
  render[D3DRS_DESTBLENDALPHA] = D3DBLEND_ZERO;
  render[D3DRS_BLENDOPALPHA] = D3DBLENDOP_ADD;
}

// Only stage 0 starts active; a disabled colour operation ends the chain at stage 1.
void SetDefaultStageStates(std::array<DWORD, kStageStateCount>& stage, int index) {
  stage[D3DTSS_COLOROP] = index == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
  stage[D3DTSS_COLORARG1] = D3DTA_TEXTURE;
  stage[D3DTSS_COLORARG2] = D3DTA_CURRENT;
  // Alpha comes from the first argument, the texture, alone; unlike colour, it is not multiplied
  // by the current value.
  stage[D3DTSS_ALPHAOP] = index == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
  stage[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
  stage[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
  // Each stage starts with the coordinate set of its own number: stage 3 reads set 3.
  stage[D3DTSS_TEXCOORDINDEX] = static_cast<DWORD>(index);
  stage[D3DTSS_TEXTURETRANSFORMFLAGS] = D3DTTFF_DISABLE;
  stage[D3DTSS_COLORARG0] = D3DTA_CURRENT;
  stage[D3DTSS_ALPHAARG0] = D3DTA_CURRENT;
  stage[D3DTSS_RESULTARG] = D3DTA_CURRENT;
}

void SetDefaultSamplerStates(std::array<DWORD, kSamplerStateCount>& sampler) {
  sampler[D3DSAMP_ADDRESSU] = D3DTADDRESS_WRAP;
  sampler[D3DSAMP_ADDRESSV] = D3DTADDRESS_WRAP;
  sampler[D3DSAMP_ADDRESSW] = D3DTADDRESS_WRAP;
  sampler[D3DSAMP_MAGFILTER] = D3DTEXF_POINT;
  sampler[D3DSAMP_MINFILTER] = D3DTEXF_POINT;
  sampler[D3DSAMP_MIPFILTER] = D3DTEXF_NONE;
  sampler[D3DSAMP_MAXANISOTROPY] = 1;
}

}  // namespace

DeviceState DefaultDeviceState(UINT targetWidth, UINT targetHeight, bool autoDepthStencil) {
  DeviceState state;
  SetDefaultRenderStates(state.render, autoDepthStencil);
  for (int index = 0; index < kStageCount; ++index) {
    SetDefaultStageStates(state.stages[index], index);
  }
  for (auto& sampler : state.samplers) {
    SetDefaultSamplerStates(sampler);
  }
  // Fills the whole array, including the numbers that IsTransformSlot refuses.
  state.transforms.fill(IdentityMatrix());
  // Covers the whole target with the full depth range: a 640 by 480 target gives {0, 0, 640, 480,
  // 0, 1}.
  state.viewport = D3DVIEWPORT9{0, 0, targetWidth, targetHeight, 0.0f, 1.0f};
  return state;
}

}  // namespace platform::d3d
