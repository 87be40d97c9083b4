// The window reference: a bare SDL window of the game's size with an OpenGL 3.3 core context,
// one cleared frame presented, then the driver's first answer and quit. What any window on this
// machine costs, so the window benchmark can put the game's figures beside it.
// With --triangle the frame also draws one triangle with a two-line shader: what the driver's
// shader compiler costs at its first use (on llvmpipe, the LLVM code it runs and keeps).
#include <SDL.h>

#include <cstdio>
#include <iostream>
#include <string>
#include <utility>

namespace {
constexpr unsigned kColorBufferBit = 0x00004000;

template <typename Fn>
Fn Gl(const char* name) {
  return reinterpret_cast<Fn>(SDL_GL_GetProcAddress(name));
}

void DrawTriangle() {
  constexpr unsigned kVertexShader = 0x8B31, kFragmentShader = 0x8B30, kTriangles = 0x0004;
  const char* vertex =
      "#version 330 core\n"
      "void main() { gl_Position = vec4(vec2(gl_VertexID & 1, gl_VertexID >> 1) - 0.5, 0, 1); }";
  const char* fragment =
      "#version 330 core\nout vec4 c;\nvoid main() { c = vec4(1.0, 0.8, 0.3, 1.0); }";
  auto createShader = Gl<unsigned (*)(unsigned)>("glCreateShader");
  auto source = Gl<void (*)(unsigned, int, const char* const*, const int*)>("glShaderSource");
  auto compile = Gl<void (*)(unsigned)>("glCompileShader");
  auto attach = Gl<void (*)(unsigned, unsigned)>("glAttachShader");
  const unsigned program = Gl<unsigned (*)()>("glCreateProgram")();
  for (auto [kind, text] :
       {std::pair{kVertexShader, vertex}, std::pair{kFragmentShader, fragment}}) {
    const unsigned shader = createShader(kind);
    source(shader, 1, &text, nullptr);
    compile(shader);
    attach(program, shader);
  }
  Gl<void (*)(unsigned)>("glLinkProgram")(program);
  Gl<void (*)(unsigned)>("glUseProgram")(program);
  unsigned vao = 0;
  Gl<void (*)(int, unsigned*)>("glGenVertexArrays")(1, &vao);
  Gl<void (*)(unsigned)>("glBindVertexArray")(vao);
  Gl<void (*)(unsigned, int, int)>("glDrawArrays")(kTriangles, 0, 3);
}
}  // namespace

int main(int argc, char** argv) {
  const bool triangle = argc > 1 && std::string(argv[1]) == "--triangle";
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
  Gl<void (*)(float, float, float, float)>("glClearColor")(0.5f, 0.7f, 0.9f, 1);
  Gl<void (*)(unsigned)>("glClear")(kColorBufferBit);
  if (triangle) DrawTriangle();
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
