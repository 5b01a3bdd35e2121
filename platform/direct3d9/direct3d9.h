// The Direct3D 9 interface the engine and the game draw through: the published
// names, numeric values, structures and method orders, implemented by a
// software device (device.h) that rasterises into memory and presents through
// the window layer.
//
// Deviation: D3DRS_LIGHTING has no effect. Vertex colours are taken as given
// (white where a vertex has none), because the engine leaves lighting on after
// every layer while the effects drawn afterwards expect their vertex colours.
#pragma once

#include "platform/com.h"
#include "platform/win_types.h"

using D3DCOLOR = DWORD;

// Each channel is cut to its low 8 bits before shifting, so 256 becomes 0 instead of spilling into
// its neighbour. ARGB(255, 128, 0, 64) gives 0xFF800040.
constexpr D3DCOLOR D3DCOLOR_ARGB(DWORD a, DWORD r, DWORD g, DWORD b) {
  return ((a & 0xFF) << 24) | ((r & 0xFF) << 16) | ((g & 0xFF) << 8) | (b & 0xFF);
}

// Direct3DCreate9 compares its argument with this and returns null for any other number.
inline constexpr UINT D3D_SDK_VERSION = 32;
inline constexpr UINT D3DADAPTER_DEFAULT = 0;

// Result codes.
inline constexpr HRESULT D3D_OK = 0;
// The failure codes have the top bit set, so the cast makes them negative, which is what FAILED
// tests. The low word is the published code number: 0x086C in D3DERR_INVALIDCALL is 2156.
inline constexpr HRESULT D3DERR_WRONGTEXTUREFORMAT = static_cast<HRESULT>(0x88760818);
inline constexpr HRESULT D3DERR_DRIVERINTERNALERROR = static_cast<HRESULT>(0x88760827);
inline constexpr HRESULT D3DERR_NOTFOUND = static_cast<HRESULT>(0x88760866);
// A lost device can't be reset yet; D3DERR_DEVICENOTRESET says that it now can. A caller polls
// TestCooperativeLevel until the first turns into the second, then calls Reset.
inline constexpr HRESULT D3DERR_DEVICELOST = static_cast<HRESULT>(0x88760868);
inline constexpr HRESULT D3DERR_DEVICENOTRESET = static_cast<HRESULT>(0x88760869);
inline constexpr HRESULT D3DERR_NOTAVAILABLE = static_cast<HRESULT>(0x8876086A);
inline constexpr HRESULT D3DERR_INVALIDCALL = static_cast<HRESULT>(0x8876086C);
inline constexpr HRESULT D3DERR_OUTOFVIDEOMEMORY = static_cast<HRESULT>(0x8876017C);
// This and E_FAIL are general COM codes, not Direct3D ones, hence the different high words.
inline constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000E);
inline constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005);

// The adapter accepts only D3DDEVTYPE_HAL; the other two exist so that a caller can ask and be
// refused.
enum D3DDEVTYPE : DWORD { D3DDEVTYPE_HAL = 1, D3DDEVTYPE_REF = 2, D3DDEVTYPE_SW = 3 };

// Names list the channels from the highest bits down: in A8R8G8B8 alpha is the top byte, the same
// layout as D3DCOLOR. In little-endian memory its bytes therefore run blue, green, red, alpha.
enum D3DFORMAT : DWORD {
  D3DFMT_UNKNOWN = 0,
  D3DFMT_R8G8B8 = 20,
  D3DFMT_A8R8G8B8 = 21,
  D3DFMT_X8R8G8B8 = 22,
  D3DFMT_R5G6B5 = 23,
  D3DFMT_V8U8 = 60,
  D3DFMT_D32 = 71,
  D3DFMT_D15S1 = 73,
  D3DFMT_D24S8 = 75,
  D3DFMT_D16 = 80,
};

enum D3DRESOURCETYPE : DWORD {
  D3DRTYPE_SURFACE = 1,
  D3DRTYPE_VOLUME = 2,
  D3DRTYPE_TEXTURE = 3,
  D3DRTYPE_VOLUMETEXTURE = 4,
  D3DRTYPE_CUBETEXTURE = 5,
  D3DRTYPE_VERTEXBUFFER = 6,
  D3DRTYPE_INDEXBUFFER = 7,
};

// Signed so that a caller's "choose for me" sentinel of -1 fits.
enum D3DPOOL : std::int32_t {
  D3DPOOL_DEFAULT = 0,
  D3DPOOL_MANAGED = 1,
  D3DPOOL_SYSTEMMEM = 2,
  D3DPOOL_SCRATCH = 3,
};

// Usage values are bits to be combined, so test them with a mask. CheckDeviceFormat looks only at
// this one, to refuse V8U8 as a render target.
inline constexpr DWORD D3DUSAGE_RENDERTARGET = 0x1;
inline constexpr DWORD D3DUSAGE_DEPTHSTENCIL = 0x2;
inline constexpr DWORD D3DUSAGE_WRITEONLY = 0x8;
inline constexpr DWORD D3DUSAGE_SOFTWAREPROCESSING = 0x10;
inline constexpr DWORD D3DUSAGE_DONOTCLIP = 0x20;
inline constexpr DWORD D3DUSAGE_POINTS = 0x40;
inline constexpr DWORD D3DUSAGE_DYNAMIC = 0x200;

inline constexpr DWORD D3DLOCK_READONLY = 0x10;
inline constexpr DWORD D3DLOCK_NOSYSLOCK = 0x800;
// With this flag the caller promises to leave data already used by draws alone; D3DLOCK_DISCARD
// instead gives up the old contents, so everything needed must be written again.
inline constexpr DWORD D3DLOCK_NOOVERWRITE = 0x1000;
inline constexpr DWORD D3DLOCK_DISCARD = 0x2000;

// From 2 upwards the value is the sample count. 1 is not a count: it leaves the choice to the
// quality level. D3DMULTISAMPLE_NONE needs no entry in the adapter settings and reports one level.
enum D3DMULTISAMPLE_TYPE : DWORD {
  D3DMULTISAMPLE_NONE = 0,
  D3DMULTISAMPLE_NONMASKABLE = 1,
  D3DMULTISAMPLE_2_SAMPLES = 2,
  D3DMULTISAMPLE_3_SAMPLES = 3,
  D3DMULTISAMPLE_4_SAMPLES = 4,
};

enum D3DSWAPEFFECT : DWORD { D3DSWAPEFFECT_DISCARD = 1, D3DSWAPEFFECT_FLIP = 2, D3DSWAPEFFECT_COPY = 3 };

inline constexpr UINT D3DPRESENT_INTERVAL_DEFAULT = 0;
inline constexpr UINT D3DPRESENT_INTERVAL_ONE = 1;
// Uses the top bit, so it must be held in an unsigned type; as a signed 32-bit number it would be
// negative.
inline constexpr UINT D3DPRESENT_INTERVAL_IMMEDIATE = 0x80000000;

inline constexpr DWORD D3DCREATE_FPU_PRESERVE = 0x2;
inline constexpr DWORD D3DCREATE_MULTITHREADED = 0x4;
inline constexpr DWORD D3DCREATE_PUREDEVICE = 0x10;
inline constexpr DWORD D3DCREATE_SOFTWARE_VERTEXPROCESSING = 0x20;
inline constexpr DWORD D3DCREATE_HARDWARE_VERTEXPROCESSING = 0x40;
inline constexpr DWORD D3DCREATE_MIXED_VERTEXPROCESSING = 0x80;

// Capability bits.
inline constexpr DWORD D3DDEVCAPS_HWTRANSFORMANDLIGHT = 0x10000;
// A capability bit, not to be confused with D3DCREATE_PUREDEVICE, the creation flag, whose value
// is 0x10.
inline constexpr DWORD D3DDEVCAPS_PUREDEVICE = 0x100000;
// Alone this means that texture sides must be powers of two. Together with
// D3DPTEXTURECAPS_NONPOW2CONDITIONAL other sizes are allowed under restrictions, so both bits must
// be read before rounding a size up.
inline constexpr DWORD D3DPTEXTURECAPS_POW2 = 0x2;
inline constexpr DWORD D3DPTEXTURECAPS_ALPHA = 0x4;
inline constexpr DWORD D3DPTEXTURECAPS_SQUAREONLY = 0x20;
inline constexpr DWORD D3DPTEXTURECAPS_NONPOW2CONDITIONAL = 0x100;
// Each bit is 1 shifted left by the D3DTEXTUREADDRESS value less one: D3DTADDRESS_CLAMP is 3, and
// 1 << 2 is 0x4.
inline constexpr DWORD D3DPTADDRESSCAPS_WRAP = 0x1;
inline constexpr DWORD D3DPTADDRESSCAPS_MIRROR = 0x2;
inline constexpr DWORD D3DPTADDRESSCAPS_CLAMP = 0x4;
inline constexpr DWORD D3DPTADDRESSCAPS_BORDER = 0x8;
// The same rule links these to D3DBLEND: D3DBLEND_INVSRCALPHA is 6, and 1 << 5 is 0x20. Source and
// destination factors have separate capability fields but share these bits.
inline constexpr DWORD D3DPBLENDCAPS_ZERO = 0x1;
inline constexpr DWORD D3DPBLENDCAPS_ONE = 0x2;
inline constexpr DWORD D3DPBLENDCAPS_SRCCOLOR = 0x4;
inline constexpr DWORD D3DPBLENDCAPS_INVSRCCOLOR = 0x8;
inline constexpr DWORD D3DPBLENDCAPS_SRCALPHA = 0x10;
inline constexpr DWORD D3DPBLENDCAPS_INVSRCALPHA = 0x20;
inline constexpr DWORD D3DPBLENDCAPS_DESTALPHA = 0x40;
inline constexpr DWORD D3DPBLENDCAPS_INVDESTALPHA = 0x80;
inline constexpr DWORD D3DPBLENDCAPS_DESTCOLOR = 0x100;
inline constexpr DWORD D3DPBLENDCAPS_INVDESTCOLOR = 0x200;
// Minification bits start at bit 8 and magnification bits at bit 24, so a MAGF bit is its MINF
// partner shifted left by 16: 0x200 becomes 0x2000000.
inline constexpr DWORD D3DPTFILTERCAPS_MINFPOINT = 0x100;
inline constexpr DWORD D3DPTFILTERCAPS_MINFLINEAR = 0x200;
inline constexpr DWORD D3DPTFILTERCAPS_MAGFPOINT = 0x1000000;
inline constexpr DWORD D3DPTFILTERCAPS_MAGFLINEAR = 0x2000000;
inline constexpr DWORD D3DPRASTERCAPS_DITHER = 0x1;
// The cull bits start at 0x10 and follow D3DCULL: mode 3, D3DCULL_CCW, is 0x10 << 2, or 0x40.
inline constexpr DWORD D3DPMISCCAPS_CULLNONE = 0x10;
inline constexpr DWORD D3DPMISCCAPS_CULLCW = 0x20;
inline constexpr DWORD D3DPMISCCAPS_CULLCCW = 0x40;
inline constexpr DWORD D3DPSHADECAPS_COLORGOURAUDRGB = 0x8;
inline constexpr DWORD D3DPSHADECAPS_ALPHAGOURAUDBLEND = 0x4000;
// The low word is a number, not a set of flags, so mask it before comparing. FVFCaps of 0x100008
// means eight texture coordinate sets and support for point sizes in vertices.
inline constexpr DWORD D3DFVFCAPS_TEXCOORDCOUNTMASK = 0xFFFF;
inline constexpr DWORD D3DFVFCAPS_PSIZE = 0x100000;
// Each bit is 1 shifted left by the D3DTEXTUREOP value less one: D3DTOP_BLENDTEXTUREALPHA is 13,
// and 1 << 12 is 0x1000.
inline constexpr DWORD D3DTEXOPCAPS_DISABLE = 0x1;
inline constexpr DWORD D3DTEXOPCAPS_SELECTARG1 = 0x2;
inline constexpr DWORD D3DTEXOPCAPS_SELECTARG2 = 0x4;
inline constexpr DWORD D3DTEXOPCAPS_MODULATE = 0x8;
inline constexpr DWORD D3DTEXOPCAPS_ADD = 0x40;
inline constexpr DWORD D3DTEXOPCAPS_BLENDTEXTUREALPHA = 0x1000;
inline constexpr DWORD D3DTEXOPCAPS_BUMPENVMAP = 0x200000;

// Bits to combine; the colour, depth and stencil arguments of Clear matter only where their bit is
// set.
inline constexpr DWORD D3DCLEAR_TARGET = 0x1;
inline constexpr DWORD D3DCLEAR_ZBUFFER = 0x2;
inline constexpr DWORD D3DCLEAR_STENCIL = 0x4;

// The type decides how many vertices n primitives read: n points, 2n for a line list, n + 1 for a
// line strip, 3n for a triangle list, n + 2 for a triangle strip or fan. A quad of two triangles
// takes 6 vertices as a list but 4 as a strip.
enum D3DPRIMITIVETYPE : DWORD {
  D3DPT_POINTLIST = 1,
  D3DPT_LINELIST = 2,
  D3DPT_LINESTRIP = 3,
  D3DPT_TRIANGLELIST = 4,
  D3DPT_TRIANGLESTRIP = 5,
  D3DPT_TRIANGLEFAN = 6,
};

// Values number the transform slots and leave gaps. Texture stage n uses 16 + n, and world matrix
// n uses 256 + n; the 512 transforms in DeviceState leave room for world matrices up to slot 511.
enum D3DTRANSFORMSTATETYPE : DWORD {
  D3DTS_VIEW = 2,
  D3DTS_PROJECTION = 3,
  D3DTS_TEXTURE0 = 16,
  D3DTS_TEXTURE1 = 17,
  D3DTS_TEXTURE2 = 18,
  D3DTS_TEXTURE3 = 19,
  D3DTS_TEXTURE4 = 20,
  D3DTS_TEXTURE5 = 21,
  D3DTS_TEXTURE6 = 22,
  D3DTS_TEXTURE7 = 23,
  D3DTS_WORLD = 256,
};

// The numbers are sparse but stay below the 256 entries of DeviceState::render. A new state must
// keep its published number and stay under that limit.
enum D3DRENDERSTATETYPE : DWORD {
  D3DRS_ZENABLE = 7,
  D3DRS_FILLMODE = 8,
  D3DRS_SHADEMODE = 9,
  D3DRS_ZWRITEENABLE = 14,
  D3DRS_ALPHATESTENABLE = 15,
  D3DRS_LASTPIXEL = 16,
  D3DRS_SRCBLEND = 19,
  D3DRS_DESTBLEND = 20,
  D3DRS_CULLMODE = 22,
  D3DRS_ZFUNC = 23,
  D3DRS_ALPHAREF = 24,
  D3DRS_ALPHAFUNC = 25,
  D3DRS_DITHERENABLE = 26,
  D3DRS_ALPHABLENDENABLE = 27,
  D3DRS_FOGENABLE = 28,
  D3DRS_SPECULARENABLE = 29,
  D3DRS_STENCILENABLE = 52,
  // A packed D3DCOLOR that texture stages read through D3DTA_TFACTOR, so one value serves all
  // stages.
  D3DRS_TEXTUREFACTOR = 60,
  // Coordinate set n uses 128 + n, and the value is a mix of D3DWRAP_U and D3DWRAP_V, not a
  // D3DTEXTUREADDRESS.
  D3DRS_WRAP0 = 128,
  D3DRS_WRAP1 = 129,
  D3DRS_WRAP2 = 130,
  D3DRS_WRAP3 = 131,
  D3DRS_WRAP4 = 132,
  D3DRS_WRAP5 = 133,
  D3DRS_WRAP6 = 134,
  D3DRS_WRAP7 = 135,
  D3DRS_CLIPPING = 136,
  D3DRS_LIGHTING = 137,
  D3DRS_AMBIENT = 139,
  D3DRS_COLORVERTEX = 141,
  // The point size states are floats passed as their bit pattern in the DWORD: 1.0f is 0x3F800000,
  // not 1. FloatOfBits and BitsOfFloat are declared for such values.
  D3DRS_POINTSIZE = 154,
  D3DRS_POINTSIZE_MIN = 155,
  D3DRS_POINTSPRITEENABLE = 156,
  D3DRS_POINTSCALEENABLE = 157,
  D3DRS_MULTISAMPLEANTIALIAS = 161,
  D3DRS_MULTISAMPLEMASK = 162,
  D3DRS_POINTSIZE_MAX = 166,
  D3DRS_COLORWRITEENABLE = 168,
  D3DRS_BLENDOP = 171,
  D3DRS_SCISSORTESTENABLE = 174,
  // In Direct3D 9 the three states below count only when this is on; otherwise alpha is blended
  // with the colour factors.
  D3DRS_SEPARATEALPHABLENDENABLE = 206,
  D3DRS_SRCBLENDALPHA = 207,
  D3DRS_DESTBLENDALPHA = 208,
  D3DRS_BLENDOPALPHA = 209,
};

enum D3DZBUFFERTYPE : DWORD { D3DZB_FALSE = 0, D3DZB_TRUE = 1 };
enum D3DFILLMODE : DWORD { D3DFILL_POINT = 1, D3DFILL_WIREFRAME = 2, D3DFILL_SOLID = 3 };
enum D3DSHADEMODE : DWORD { D3DSHADE_FLAT = 1, D3DSHADE_GOURAUD = 2 };
// The value names the winding that is dropped, not the one that is kept.
enum D3DCULL : DWORD { D3DCULL_NONE = 1, D3DCULL_CW = 2, D3DCULL_CCW = 3 };
// Only some of the published comparisons are listed; the gaps in the numbers belong to the others,
// so don't renumber.
enum D3DCMPFUNC : DWORD { D3DCMP_NEVER = 1, D3DCMP_LESSEQUAL = 4, D3DCMP_ALWAYS = 8 };
enum D3DBLENDOP : DWORD { D3DBLENDOP_ADD = 1 };

// Factors that scale the source or the target before the two are combined. With D3DBLEND_SRCALPHA
// and D3DBLEND_INVSRCALPHA, a source alpha of 64 weighs the source by 64/255 and the target by
// 191/255.
enum D3DBLEND : DWORD {
  D3DBLEND_ZERO = 1,
  D3DBLEND_ONE = 2,
  D3DBLEND_SRCCOLOR = 3,
  D3DBLEND_INVSRCCOLOR = 4,
  D3DBLEND_SRCALPHA = 5,
  D3DBLEND_INVSRCALPHA = 6,
  D3DBLEND_DESTALPHA = 7,
  D3DBLEND_INVDESTALPHA = 8,
  D3DBLEND_DESTCOLOR = 9,
  D3DBLEND_INVDESTCOLOR = 10,
};

inline constexpr DWORD D3DWRAP_U = 0x1;
inline constexpr DWORD D3DWRAP_V = 0x2;

// Values index the 33 entries DeviceState keeps for each stage, so D3DTSS_CONSTANT, at 32, is the
// last that fits.
enum D3DTEXTURESTAGESTATETYPE : DWORD {
  D3DTSS_COLOROP = 1,
  D3DTSS_COLORARG1 = 2,
  D3DTSS_COLORARG2 = 3,
  D3DTSS_ALPHAOP = 4,
  D3DTSS_ALPHAARG1 = 5,
  D3DTSS_ALPHAARG2 = 6,
  // The matrix entries, and the luminance scale and offset below, are floats stored as their bits,
  // like the point sizes.
  D3DTSS_BUMPENVMAT00 = 7,
  D3DTSS_BUMPENVMAT01 = 8,
  D3DTSS_BUMPENVMAT10 = 9,
  D3DTSS_BUMPENVMAT11 = 10,
  D3DTSS_TEXCOORDINDEX = 11,
  D3DTSS_BUMPENVLSCALE = 22,
  D3DTSS_BUMPENVLOFFSET = 23,
  D3DTSS_TEXTURETRANSFORMFLAGS = 24,
  D3DTSS_COLORARG0 = 26,
  D3DTSS_ALPHAARG0 = 27,
  D3DTSS_RESULTARG = 28,
  D3DTSS_CONSTANT = 32,
};

// The 2X and 4X forms scale the product, then clamp: two halves modulated give a quarter, and
// MODULATE2X brings that back to a half. The BLEND operations mix argument 1 by an alpha and
// argument 2 by one minus it, differing only in where the alpha comes from.
enum D3DTEXTUREOP : DWORD {
  D3DTOP_DISABLE = 1,
  D3DTOP_SELECTARG1 = 2,
  D3DTOP_SELECTARG2 = 3,
  D3DTOP_MODULATE = 4,
  D3DTOP_MODULATE2X = 5,
  D3DTOP_MODULATE4X = 6,
  D3DTOP_ADD = 7,
  D3DTOP_ADDSIGNED = 8,
  D3DTOP_BLENDDIFFUSEALPHA = 12,
  D3DTOP_BLENDTEXTUREALPHA = 13,
  D3DTOP_BLENDFACTORALPHA = 14,
  D3DTOP_BLENDCURRENTALPHA = 16,
  D3DTOP_BUMPENVMAP = 22,
};

// The low four bits choose the source and the bits above modify it, so mask before comparing. 0x12
// is D3DTA_TEXTURE with D3DTA_COMPLEMENT. D3DTA_DIFFUSE is 0 and can't be found by testing a bit.
inline constexpr DWORD D3DTA_SELECTMASK = 0xF;
inline constexpr DWORD D3DTA_DIFFUSE = 0x0;
inline constexpr DWORD D3DTA_CURRENT = 0x1;
inline constexpr DWORD D3DTA_TEXTURE = 0x2;
inline constexpr DWORD D3DTA_TFACTOR = 0x3;
inline constexpr DWORD D3DTA_SPECULAR = 0x4;
inline constexpr DWORD D3DTA_TEMP = 0x5;
inline constexpr DWORD D3DTA_CONSTANT = 0x6;
// Modifiers are added to a source with OR: this one takes one minus the value, and
// D3DTA_ALPHAREPLICATE copies alpha into the colour channels.
inline constexpr DWORD D3DTA_COMPLEMENT = 0x10;
inline constexpr DWORD D3DTA_ALPHAREPLICATE = 0x20;

enum D3DTEXTURETRANSFORMFLAGS : DWORD {
  D3DTTFF_DISABLE = 0,
  D3DTTFF_COUNT1 = 1,
  D3DTTFF_COUNT2 = 2,
  D3DTTFF_COUNT3 = 3,
  D3DTTFF_COUNT4 = 4,
  // A flag added to a count, not a further count: three coordinates with projection is 3 | 256, or
  // 259. Remove it before reading the count.
  D3DTTFF_PROJECTED = 256,
};

// Values index the 14 sampler entries in DeviceState; they start at 1, so entry 0 has no name here
// and 13 is the last.
enum D3DSAMPLERSTATETYPE : DWORD {
  D3DSAMP_ADDRESSU = 1,
  D3DSAMP_ADDRESSV = 2,
  D3DSAMP_ADDRESSW = 3,
  D3DSAMP_BORDERCOLOR = 4,
  D3DSAMP_MAGFILTER = 5,
  D3DSAMP_MINFILTER = 6,
  D3DSAMP_MIPFILTER = 7,
  // Another float passed as its bits.
  D3DSAMP_MIPMAPLODBIAS = 8,
  D3DSAMP_MAXMIPLEVEL = 9,
  D3DSAMP_MAXANISOTROPY = 10,
  D3DSAMP_SRGBTEXTURE = 11,
  D3DSAMP_ELEMENTINDEX = 12,
  D3DSAMP_DMAPOFFSET = 13,
};

// Says what a coordinate outside 0 to 1 reads. For 1.25, wrap reads at 0.25, mirror at 0.75, clamp
// at the edge, and border gives D3DSAMP_BORDERCOLOR.
enum D3DTEXTUREADDRESS : DWORD {
  D3DTADDRESS_WRAP = 1,
  D3DTADDRESS_MIRROR = 2,
  D3DTADDRESS_CLAMP = 3,
  D3DTADDRESS_BORDER = 4,
};

enum D3DTEXTUREFILTERTYPE : DWORD {
  // As the mip filter, this turns mipmapping off.
  D3DTEXF_NONE = 0,
  D3DTEXF_POINT = 1,
  D3DTEXF_LINEAR = 2,
  D3DTEXF_ANISOTROPIC = 3,
};

// Flexible vertex format bits; elements follow in this order in a vertex:
// position, normal, point size, diffuse, specular, texture sets.
inline constexpr DWORD D3DFVF_XYZ = 0x002;
// Position already in screen space, with the reciprocal of w as a fourth float; such vertices skip
// the world, view and projection transforms.
inline constexpr DWORD D3DFVF_XYZRHW = 0x004;
// Position is a field rather than separate flags: compare the masked value as a whole. 0x006
// contains the bits of both XYZ and XYZRHW yet is neither.
inline constexpr DWORD D3DFVF_POSITION_MASK = 0x400E;
inline constexpr DWORD D3DFVF_NORMAL = 0x010;
inline constexpr DWORD D3DFVF_PSIZE = 0x020;
inline constexpr DWORD D3DFVF_DIFFUSE = 0x040;
inline constexpr DWORD D3DFVF_SPECULAR = 0x080;
// Holds a count, read by masking and shifting. For 0x144 (XYZRHW, diffuse, one set) it is 0x100 >>
// 8, or 1; with two floats in the set, that vertex takes 16 + 4 + 8 = 28 bytes.
inline constexpr DWORD D3DFVF_TEXCOUNT_MASK = 0xF00;
inline constexpr DWORD D3DFVF_TEXCOUNT_SHIFT = 8;
inline constexpr DWORD D3DFVF_TEX0 = 0x000;
inline constexpr DWORD D3DFVF_TEX1 = 0x100;
inline constexpr DWORD D3DFVF_TEX2 = 0x200;

// Both views share the same 16 floats: _rc is m[r - 1][c - 1], so _41 is m[3][0]. Direct3D
// multiplies row vectors from the left, which puts translation in _41, _42 and _43.
struct D3DMATRIX {
  union {
    struct {
      float _11, _12, _13, _14;
      float _21, _22, _23, _24;
      float _31, _32, _33, _34;
      float _41, _42, _43, _44;
    };
    float m[4][4];
  };
};

struct D3DVIEWPORT9 {
  DWORD X;
  DWORD Y;
  DWORD Width;
  DWORD Height;
  float MinZ;
  float MaxZ;
};

// Two corners, not a corner and a size: the width is x2 - x1.
struct D3DRECT {
  LONG x1;
  LONG y1;
  LONG x2;
  LONG y2;
};

struct D3DDISPLAYMODE {
  UINT Width;
  UINT Height;
  UINT RefreshRate;
  D3DFORMAT Format;
};

struct D3DPRESENT_PARAMETERS {
  // In windowed mode Direct3D takes 0 here, or for the height, to mean the size of the window's
  // client area.
  UINT BackBufferWidth;
  UINT BackBufferHeight;
  D3DFORMAT BackBufferFormat;
  UINT BackBufferCount;
  D3DMULTISAMPLE_TYPE MultiSampleType;
  DWORD MultiSampleQuality;
  D3DSWAPEFFECT SwapEffect;
  HWND hDeviceWindow;
  BOOL Windowed;
  BOOL EnableAutoDepthStencil;
  // Has meaning only when EnableAutoDepthStencil is set.
  D3DFORMAT AutoDepthStencilFormat;
  DWORD Flags;
  UINT FullScreen_RefreshRateInHz;
  UINT PresentationInterval;
};

struct D3DLOCKED_RECT {
  // Bytes from one row to the next, which may exceed the width times the texel size. A 32-bit
  // texel at (x, y) lies at pBits + y * Pitch + x * 4.
  std::int32_t Pitch;
  void* pBits;
};

struct D3DVERTEXBUFFER_DESC {
  D3DFORMAT Format;
  D3DRESOURCETYPE Type;
  DWORD Usage;
  D3DPOOL Pool;
  UINT Size;
  DWORD FVF;
};

struct D3DSURFACE_DESC {
  D3DFORMAT Format;
  D3DRESOURCETYPE Type;
  DWORD Usage;
  D3DPOOL Pool;
  D3DMULTISAMPLE_TYPE MultiSampleType;
  DWORD MultiSampleQuality;
  UINT Width;
  UINT Height;
};

// The capability fields in their published order, up to the vertex and pixel
// shader versions (this device has no shaders).
struct D3DCAPS9 {
  D3DDEVTYPE DeviceType;
  UINT AdapterOrdinal;
  DWORD Caps;
  DWORD Caps2;
  DWORD Caps3;
  DWORD PresentationIntervals;
  DWORD CursorCaps;
  DWORD DevCaps;
  DWORD PrimitiveMiscCaps;
  DWORD RasterCaps;
  DWORD ZCmpCaps;
  DWORD SrcBlendCaps;
  DWORD DestBlendCaps;
  DWORD AlphaCmpCaps;
  DWORD ShadeCaps;
  DWORD TextureCaps;
  DWORD TextureFilterCaps;
  DWORD CubeTextureFilterCaps;
  DWORD VolumeTextureFilterCaps;
  DWORD TextureAddressCaps;
  DWORD VolumeTextureAddressCaps;
  DWORD LineCaps;
  DWORD MaxTextureWidth;
  DWORD MaxTextureHeight;
  DWORD MaxVolumeExtent;
  DWORD MaxTextureRepeat;
  DWORD MaxTextureAspectRatio;
  DWORD MaxAnisotropy;
  float MaxVertexW;
  float GuardBandLeft;
  float GuardBandTop;
  float GuardBandRight;
  float GuardBandBottom;
  float ExtentsAdjust;
  DWORD StencilCaps;
  DWORD FVFCaps;
  DWORD TextureOpCaps;
  DWORD MaxTextureBlendStages;
  // Can be smaller than MaxTextureBlendStages, since a stage may combine colours without sampling
  // a texture.
  DWORD MaxSimultaneousTextures;
  DWORD VertexProcessingCaps;
  DWORD MaxActiveLights;
  DWORD MaxUserClipPlanes;
  DWORD MaxVertexBlendMatrices;
  DWORD MaxVertexBlendMatrixIndex;
  float MaxPointSize;
  DWORD MaxPrimitiveCount;
  DWORD MaxVertexIndex;
  DWORD MaxStreams;
  DWORD MaxStreamStride;
  DWORD VertexShaderVersion;
  DWORD MaxVertexShaderConst;
  DWORD PixelShaderVersion;
};

// Dirty regions of Present; never used, so left incomplete.
struct RGNDATA;

// Declared ahead because IDirect3D9::CreateDevice names the type before its definition.
class IDirect3DDevice9;

class IDirect3DResource9 : public IUnknown {
 public:
  virtual void STDMETHODCALLTYPE PreLoad() = 0;
  virtual D3DRESOURCETYPE STDMETHODCALLTYPE GetType() = 0;

 protected:
  // Protected and not virtual, so an interface pointer can't be deleted directly; an object's
  // lifetime is governed by AddRef and Release. The other interfaces do the same.
  ~IDirect3DResource9() = default;
};

class IDirect3DSurface9 : public IDirect3DResource9 {
 public:
  virtual HRESULT STDMETHODCALLTYPE GetDesc(D3DSURFACE_DESC* description) = 0;
  // A null rect locks the whole surface. The pointer handed back is valid until UnlockRect.
  virtual HRESULT STDMETHODCALLTYPE LockRect(D3DLOCKED_RECT* locked, const RECT* rect,
                                             DWORD flags) = 0;
  virtual HRESULT STDMETHODCALLTYPE UnlockRect() = 0;

 protected:
  ~IDirect3DSurface9() = default;
};

// Common base of the texture kinds, so that SetTexture and GetTexture need not name one.
class IDirect3DBaseTexture9 : public IDirect3DResource9 {
 public:
  virtual DWORD STDMETHODCALLTYPE GetLevelCount() = 0;

 protected:
  ~IDirect3DBaseTexture9() = default;
};

class IDirect3DTexture9 : public IDirect3DBaseTexture9 {
 public:
  virtual HRESULT STDMETHODCALLTYPE GetLevelDesc(UINT level, D3DSURFACE_DESC* description) = 0;
  // Hands the caller a counted reference, which it must release.
  virtual HRESULT STDMETHODCALLTYPE GetSurfaceLevel(UINT level, IDirect3DSurface9** surface) = 0;
  virtual HRESULT STDMETHODCALLTYPE LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect,
                                             DWORD flags) = 0;
  virtual HRESULT STDMETHODCALLTYPE UnlockRect(UINT level) = 0;

 protected:
  ~IDirect3DTexture9() = default;
};

class IDirect3DVertexBuffer9 : public IDirect3DResource9 {
 public:
  // Offset and size 0 lock the whole buffer.
  virtual HRESULT STDMETHODCALLTYPE Lock(UINT offset, UINT size, void** data, DWORD flags) = 0;
  virtual HRESULT STDMETHODCALLTYPE Unlock() = 0;
  virtual HRESULT STDMETHODCALLTYPE GetDesc(D3DVERTEXBUFFER_DESC* description) = 0;

 protected:
  ~IDirect3DVertexBuffer9() = default;
};

class IDirect3D9 : public IUnknown {
 public:
  virtual UINT STDMETHODCALLTYPE GetAdapterCount() = 0;
  virtual UINT STDMETHODCALLTYPE GetAdapterModeCount(UINT adapter, D3DFORMAT format) = 0;
  virtual HRESULT STDMETHODCALLTYPE EnumAdapterModes(UINT adapter, D3DFORMAT format, UINT mode,
                                                     D3DDISPLAYMODE* displayMode) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetAdapterDisplayMode(UINT adapter,
                                                          D3DDISPLAYMODE* displayMode) = 0;
  virtual HRESULT STDMETHODCALLTYPE CheckDeviceType(UINT adapter, D3DDEVTYPE deviceType,
                                                    D3DFORMAT adapterFormat,
                                                    D3DFORMAT backBufferFormat, BOOL windowed) = 0;
  virtual HRESULT STDMETHODCALLTYPE CheckDeviceFormat(UINT adapter, D3DDEVTYPE deviceType,
                                                      D3DFORMAT adapterFormat, DWORD usage,
                                                      D3DRESOURCETYPE resourceType,
                                                      D3DFORMAT checkFormat) = 0;
  virtual HRESULT STDMETHODCALLTYPE CheckDeviceMultiSampleType(UINT adapter, D3DDEVTYPE deviceType,
                                                               D3DFORMAT surfaceFormat,
                                                               BOOL windowed,
                                                               D3DMULTISAMPLE_TYPE type,
                                                               DWORD* qualityLevels) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetDeviceCaps(UINT adapter, D3DDEVTYPE deviceType,
                                                  D3DCAPS9* caps) = 0;
  virtual HRESULT STDMETHODCALLTYPE CreateDevice(UINT adapter, D3DDEVTYPE deviceType,
                                                 HWND focusWindow, DWORD behaviorFlags,
                                                 D3DPRESENT_PARAMETERS* presentationParameters,
                                                 IDirect3DDevice9** device) = 0;

 protected:
  ~IDirect3D9() = default;
};

class IDirect3DDevice9 : public IUnknown {
 public:
  // Returns D3D_OK, D3DERR_DEVICELOST or D3DERR_DEVICENOTRESET, telling the caller whether to
  // draw, wait or call Reset.
  virtual HRESULT STDMETHODCALLTYPE TestCooperativeLevel() = 0;
  virtual HRESULT STDMETHODCALLTYPE GetDirect3D(IDirect3D9** direct3d) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetDeviceCaps(D3DCAPS9* caps) = 0;
  // Direct3D 9 expects resources in D3DPOOL_DEFAULT to be released first. Settable state goes back
  // to its defaults, so a caller must set its own again.
  virtual HRESULT STDMETHODCALLTYPE Reset(D3DPRESENT_PARAMETERS* presentationParameters) = 0;
  virtual HRESULT STDMETHODCALLTYPE Present(const RECT* sourceRect, const RECT* destRect,
                                            HWND destWindowOverride,
                                            const RGNDATA* dirtyRegion) = 0;
  virtual HRESULT STDMETHODCALLTYPE CreateTexture(UINT width, UINT height, UINT levels,
                                                  DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                                  IDirect3DTexture9** texture,
                                                  HANDLE* sharedHandle) = 0;
  virtual HRESULT STDMETHODCALLTYPE CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf,
                                                       D3DPOOL pool,
                                                       IDirect3DVertexBuffer9** vertexBuffer,
                                                       HANDLE* sharedHandle) = 0;
  // Copies to memory the caller can lock; the destination must be a D3DPOOL_SYSTEMMEM surface of
  // the same size and format.
  virtual HRESULT STDMETHODCALLTYPE GetRenderTargetData(IDirect3DSurface9* renderTarget,
                                                        IDirect3DSurface9* destSurface) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetFrontBufferData(UINT swapChain,
                                                       IDirect3DSurface9* destSurface) = 0;
  virtual HRESULT STDMETHODCALLTYPE CreateOffscreenPlainSurface(UINT width, UINT height,
                                                                D3DFORMAT format, D3DPOOL pool,
                                                                IDirect3DSurface9** surface,
                                                                HANDLE* sharedHandle) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetRenderTarget(DWORD index, IDirect3DSurface9* surface) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetRenderTarget(DWORD index, IDirect3DSurface9** surface) = 0;
  virtual HRESULT STDMETHODCALLTYPE BeginScene() = 0;
  virtual HRESULT STDMETHODCALLTYPE EndScene() = 0;
  // A count of 0 with null rects clears the whole viewport.
  virtual HRESULT STDMETHODCALLTYPE Clear(DWORD count, const D3DRECT* rects, DWORD flags,
                                          D3DCOLOR color, float z, DWORD stencil) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetTransform(D3DTRANSFORMSTATETYPE state,
                                                 const D3DMATRIX* matrix) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetTransform(D3DTRANSFORMSTATETYPE state,
                                                 D3DMATRIX* matrix) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetViewport(const D3DVIEWPORT9* viewport) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetViewport(D3DVIEWPORT9* viewport) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetRenderState(D3DRENDERSTATETYPE state, DWORD value) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetTexture(DWORD stage, IDirect3DBaseTexture9** texture) = 0;
  // Null unbinds the stage's texture.
  virtual HRESULT STDMETHODCALLTYPE SetTexture(DWORD stage, IDirect3DBaseTexture9* texture) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetTextureStageState(DWORD stage,
                                                         D3DTEXTURESTAGESTATETYPE type,
                                                         DWORD* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetTextureStageState(DWORD stage,
                                                         D3DTEXTURESTAGESTATETYPE type,
                                                         DWORD value) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type,
                                                    DWORD* value) = 0;
  // Samplers are numbered apart from stages: DeviceState holds 16 samplers but 8 stages.
  virtual HRESULT STDMETHODCALLTYPE SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type,
                                                    DWORD value) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetSoftwareVertexProcessing(BOOL software) = 0;
  // Counts primitives, not vertices: a strip with a count of 2 reads four vertices from
  // startVertex on.
  virtual HRESULT STDMETHODCALLTYPE DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex,
                                                  UINT primitiveCount) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetFVF(DWORD fvf) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetFVF(DWORD* fvf) = 0;
  // The stride is the distance in bytes between vertices and has to agree with the layout given to
  // SetFVF; 28 fits the 0x144 format.
  virtual HRESULT STDMETHODCALLTYPE SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer,
                                                    UINT offsetInBytes, UINT stride) = 0;

 protected:
  ~IDirect3DDevice9() = default;
};

// Null when the version is not this interface's, or when creation fails.
IDirect3D9* WINAPI Direct3DCreate9(UINT sdkVersion);
