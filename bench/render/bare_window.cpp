// The window reference: a bare SDL window of the game's size with an OpenGL 3.3 core context,
// one cleared frame presented, then the driver's first answer and quit. What any window on this
// machine costs, so the window benchmark can put the game's figures beside it.
#include <SDL.h>

#include <cstdio>
#include <iostream>
#include <string>

namespace {
using ClearColorFn = void (*)(float, float, float, float);
using ClearFn = void (*)(unsigned);
constexpr unsigned kColorBufferBit = 0x00004000;
}  // namespace

int main(int, char**) {
  if (SDL_Init(SDL_INIT_VIDEO) != 0 || SDL_GL_LoadLibrary(nullptr) != 0) {
    std::fprintf(stderr, "bare_window: %s\n", SDL_GetError());
    return 1;
  }
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_Window* window = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 540,
                                        1170, SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE);
  SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
  if (!context) {
    std::fprintf(stderr, "bare_window: %s\n", SDL_GetError());
    return 1;
  }
  auto clearColor = reinterpret_cast<ClearColorFn>(SDL_GL_GetProcAddress("glClearColor"));
  auto clear = reinterpret_cast<ClearFn>(SDL_GL_GetProcAddress("glClear"));
  clearColor(0.5f, 0.7f, 0.9f, 1);
  clear(kColorBufferBit);
  SDL_GL_SwapWindow(window);
  std::string line;
  while (std::getline(std::cin, line)) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
    }
    std::cout << "{\"ok\":true}" << std::endl;
    if (line.find("\"quit\"") != std::string::npos) break;
  }
  SDL_GL_DeleteContext(context);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
