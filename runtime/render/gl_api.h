// runtime/render/gl_api.h: the GL functions the renderer uses, loaded through the context's
// proc-address function. Only calls that exist in both OpenGL 3.3 core and OpenGL ES 3.0 appear
// here, so one renderer runs on both.
#pragma once

#include <GLES3/gl3.h>

#include <string>

// clang-format off
#define RT_GL_FUNCTIONS(X) \
  X(ActiveTexture) X(AttachShader) X(BindAttribLocation) X(BindBuffer) X(BindFramebuffer) \
  X(BindRenderbuffer) X(BindTexture) X(BindVertexArray) X(BlendFunc) X(BlendFuncSeparate) \
  X(BlitFramebuffer) X(BufferData) X(BufferSubData) X(CheckFramebufferStatus) X(Clear) \
  X(ClearColor) X(ColorMask) X(CompileShader) X(CreateProgram) X(CreateShader) X(CullFace) \
  X(DeleteBuffers) X(DeleteFramebuffers) X(DeleteProgram) X(DeleteRenderbuffers) X(DeleteShader) \
  X(DeleteTextures) X(DeleteVertexArrays) X(DepthFunc) X(DepthMask) X(DetachShader) X(Disable) \
  X(DrawArrays) X(DrawElements) X(Enable) X(EnableVertexAttribArray) X(Finish) X(FramebufferRenderbuffer) \
  X(FramebufferTexture2D) X(FrontFace) X(GenBuffers) X(GenFramebuffers) X(GenRenderbuffers) \
  X(GenTextures) X(GenVertexArrays) X(GenerateMipmap) X(GetError) X(GetIntegerv) X(GetProgramInfoLog) \
  X(GetProgramiv) X(GetShaderInfoLog) X(GetShaderiv) X(GetString) X(GetUniformLocation) \
  X(LinkProgram) X(PixelStorei) X(PolygonOffset) X(ReadBuffer) X(ReadPixels) X(RenderbufferStorage) \
  X(RenderbufferStorageMultisample) X(Scissor) X(ShaderSource) X(TexImage2D) X(TexParameteri) \
  X(TexSubImage2D) X(Uniform1f) X(Uniform1fv) X(Uniform1i) X(Uniform2f) X(Uniform3f) \
  X(Uniform3fv) X(Uniform4f) X(UniformMatrix3fv) X(UniformMatrix4fv) X(UseProgram) X(VertexAttribPointer) \
  X(Viewport)
// Program binaries: in every OpenGL ES 3.0, in desktop GL only with GL_ARB_get_program_binary;
// releasing the compiler: in OpenGL ES, in desktop GL with GL_ARB_ES2_compatibility. Null when
// the context lacks them.
#define RT_GL_OPTIONAL_FUNCTIONS(X) \
  X(GetProgramBinary) X(ProgramBinary) X(ProgramParameteri) X(ReleaseShaderCompiler)
// clang-format on

namespace rt {

struct GlApi {
#define RT_GL_MEMBER(name) decltype(&::gl##name) name = nullptr;
  RT_GL_FUNCTIONS(RT_GL_MEMBER)
  RT_GL_OPTIONAL_FUNCTIONS(RT_GL_MEMBER)
#undef RT_GL_MEMBER

  using ProcLoader = void* (*)(const char* name);
  // Loads every function; false (with the first missing name in `missing`) when a required one
  // is absent.
  bool Load(ProcLoader loader, std::string& missing);
};

}  // namespace rt
