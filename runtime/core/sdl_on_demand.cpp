// SDL and SDL_ttf opened the first time the game calls one of their functions, not by the
// dynamic loader at start-up: between them they bring in some fifty libraries (X11, Wayland,
// PulseAudio, FreeType...), and a headless run reaches its first frame without any of them.
//
// The game calls SDL as usual. Each function it uses is defined here with SDL's own declaration
// (the header checks every signature) and forwards to the library, bound on its first call. A
// function missing from this list is an undefined reference at link time: add it below. A run
// that needs SDL where it is not installed stops with the loader's reason.
#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdio>
#include <cstdlib>

#include "runtime/core/shared_library.h"

namespace {

// Never destroyed: the first call may come from a destructor at exit (a sound device closing).
rt::SharedLibrary& Sdl() {
  static rt::SharedLibrary& lib = *new rt::SharedLibrary("libSDL2-2.0.so.0");
  return lib;
}
rt::SharedLibrary& SdlTtf() {
  static rt::SharedLibrary& lib = *new rt::SharedLibrary("libSDL2_ttf-2.0.so.0");
  return lib;
}

template <class F>
F Bound(rt::SharedLibrary& lib, const char* name) {
  F fn = nullptr;
  if (!lib.Bind(fn, name)) {
    std::fprintf(stderr, "tessaro: %s is needed here and could not be loaded\n", name);
    std::abort();
  }
  return fn;
}

}  // namespace

#define TESSARO_ON_DEMAND(lib, result, name, params, args)         \
  extern "C" result SDLCALL name params {                          \
    static const auto fn = Bound<decltype(&::name)>(lib(), #name); \
    return fn args;                                                \
  }

// Sounds (WAV decoding and conversion, the audio device).
TESSARO_ON_DEMAND(Sdl, int, SDL_BuildAudioCVT,
                  (SDL_AudioCVT * cvt, SDL_AudioFormat srcFormat, Uint8 srcChannels, int srcRate,
                   SDL_AudioFormat dstFormat, Uint8 dstChannels, int dstRate),
                  (cvt, srcFormat, srcChannels, srcRate, dstFormat, dstChannels, dstRate))
TESSARO_ON_DEMAND(Sdl, int, SDL_ConvertAudio, (SDL_AudioCVT * cvt), (cvt))
TESSARO_ON_DEMAND(Sdl, void, SDL_FreeWAV, (Uint8 * buffer), (buffer))
TESSARO_ON_DEMAND(Sdl, SDL_AudioSpec*, SDL_LoadWAV_RW,
                  (SDL_RWops * src, int freesrc, SDL_AudioSpec* spec, Uint8** buffer,
                   Uint32* length),
                  (src, freesrc, spec, buffer, length))
TESSARO_ON_DEMAND(Sdl, SDL_RWops*, SDL_RWFromConstMem, (const void* mem, int size), (mem, size))
TESSARO_ON_DEMAND(Sdl, void*, SDL_memcpy, (void* dst, const void* src, size_t len), (dst, src, len))

// Subsystems, errors, surfaces.
TESSARO_ON_DEMAND(Sdl, int, SDL_InitSubSystem, (Uint32 flags), (flags))
TESSARO_ON_DEMAND(Sdl, void, SDL_QuitSubSystem, (Uint32 flags), (flags))
TESSARO_ON_DEMAND(Sdl, const char*, SDL_GetError, (void), ())
TESSARO_ON_DEMAND(Sdl, void, SDL_TLSCleanup, (void), ())
TESSARO_ON_DEMAND(Sdl, SDL_Surface*, SDL_ConvertSurfaceFormat,
                  (SDL_Surface * src, Uint32 format, Uint32 flags), (src, format, flags))
TESSARO_ON_DEMAND(Sdl, SDL_Surface*, SDL_CreateRGBSurfaceWithFormatFrom,
                  (void* pixels, int width, int height, int depth, int pitch, Uint32 format),
                  (pixels, width, height, depth, pitch, format))
TESSARO_ON_DEMAND(Sdl, void, SDL_FreeSurface, (SDL_Surface * surface), (surface))

// The window and its GL context.
TESSARO_ON_DEMAND(Sdl, SDL_Window*, SDL_CreateWindow,
                  (const char* title, int x, int y, int w, int h, Uint32 flags),
                  (title, x, y, w, h, flags))
TESSARO_ON_DEMAND(Sdl, void, SDL_DestroyWindow, (SDL_Window * window), (window))
TESSARO_ON_DEMAND(Sdl, Uint32, SDL_GetWindowFlags, (SDL_Window * window), (window))
TESSARO_ON_DEMAND(Sdl, void, SDL_GetWindowPosition, (SDL_Window * window, int* x, int* y),
                  (window, x, y))
TESSARO_ON_DEMAND(Sdl, void, SDL_GetWindowSize, (SDL_Window * window, int* w, int* h),
                  (window, w, h))
TESSARO_ON_DEMAND(Sdl, void, SDL_SetWindowIcon, (SDL_Window * window, SDL_Surface* icon),
                  (window, icon))
TESSARO_ON_DEMAND(Sdl, void, SDL_SetWindowTitle, (SDL_Window * window, const char* title),
                  (window, title))
TESSARO_ON_DEMAND(Sdl, int, SDL_GetNumVideoDisplays, (void), ())
TESSARO_ON_DEMAND(Sdl, int, SDL_GetDisplayUsableBounds, (int display, SDL_Rect* rect),
                  (display, rect))
TESSARO_ON_DEMAND(Sdl, int, SDL_PollEvent, (SDL_Event * event), (event))
TESSARO_ON_DEMAND(Sdl, SDL_GLContext, SDL_GL_CreateContext, (SDL_Window * window), (window))
TESSARO_ON_DEMAND(Sdl, void, SDL_GL_DeleteContext, (SDL_GLContext context), (context))
TESSARO_ON_DEMAND(Sdl, void, SDL_GL_GetDrawableSize, (SDL_Window * window, int* w, int* h),
                  (window, w, h))
TESSARO_ON_DEMAND(Sdl, void*, SDL_GL_GetProcAddress, (const char* proc), (proc))
TESSARO_ON_DEMAND(Sdl, int, SDL_GL_LoadLibrary, (const char* path), (path))
TESSARO_ON_DEMAND(Sdl, int, SDL_GL_MakeCurrent, (SDL_Window * window, SDL_GLContext context),
                  (window, context))
TESSARO_ON_DEMAND(Sdl, int, SDL_GL_SetAttribute, (SDL_GLattr attr, int value), (attr, value))
TESSARO_ON_DEMAND(Sdl, int, SDL_GL_SetSwapInterval, (int interval), (interval))
TESSARO_ON_DEMAND(Sdl, void, SDL_GL_SwapWindow, (SDL_Window * window), (window))

// Fonts.
TESSARO_ON_DEMAND(SdlTtf, int, TTF_Init, (void), ())
TESSARO_ON_DEMAND(SdlTtf, int, TTF_WasInit, (void), ())
TESSARO_ON_DEMAND(SdlTtf, void, TTF_Quit, (void), ())
TESSARO_ON_DEMAND(SdlTtf, TTF_Font*, TTF_OpenFont, (const char* file, int size), (file, size))
TESSARO_ON_DEMAND(SdlTtf, void, TTF_CloseFont, (TTF_Font * font), (font))
TESSARO_ON_DEMAND(SdlTtf, void, TTF_SetFontStyle, (TTF_Font * font, int style), (font, style))
TESSARO_ON_DEMAND(SdlTtf, int, TTF_SetFontSize, (TTF_Font * font, int size), (font, size))
TESSARO_ON_DEMAND(SdlTtf, int, TTF_FontAscent, (const TTF_Font* font), (font))
TESSARO_ON_DEMAND(SdlTtf, int, TTF_FontHeight, (const TTF_Font* font), (font))
TESSARO_ON_DEMAND(SdlTtf, int, TTF_FontLineSkip, (const TTF_Font* font), (font))
TESSARO_ON_DEMAND(SdlTtf, int, TTF_GlyphIsProvided32, (TTF_Font * font, Uint32 ch), (font, ch))
TESSARO_ON_DEMAND(SdlTtf, int, TTF_GlyphMetrics32,
                  (TTF_Font * font, Uint32 ch, int* minx, int* maxx, int* miny, int* maxy,
                   int* advance),
                  (font, ch, minx, maxx, miny, maxy, advance))
TESSARO_ON_DEMAND(SdlTtf, SDL_Surface*, TTF_RenderGlyph32_Blended,
                  (TTF_Font * font, Uint32 ch, SDL_Color fg), (font, ch, fg))
TESSARO_ON_DEMAND(SdlTtf, SDL_Surface*, TTF_RenderUTF8_Blended,
                  (TTF_Font * font, const char* text, SDL_Color fg), (font, text, fg))
