#pragma once

#include <GLES2/gl2.h>

#include <string>
#include <utility>
#include <vector>

// Small OpenGL ES 2 helpers for the renderer. Only engine/render/gl includes this.
namespace engine::gl {

// Compiles one shader; 0 on failure, with the compiler's log in *log (if given)
// and in the engine log.
GLuint compileShader(GLenum type, const std::string& source, std::string* log = nullptr);

// Attribute locations bound before linking, e.g. {{0, "a_position"}, {1, "a_texCoord"}}.
using AttributeBindings = std::vector<std::pair<GLuint, std::string>>;

// Links a program from compiled shaders (which stay owned by the caller); 0 on
// failure, with the linker's log.
GLuint linkProgram(GLuint vertexShader, GLuint fragmentShader, const AttributeBindings& attributes,
                   std::string* log = nullptr);

// Compiles both shaders and links them; the shader objects are released either way.
GLuint buildProgram(const std::string& vertexSource, const std::string& fragmentSource,
                    const AttributeBindings& attributes, std::string* log = nullptr);

// Logs every pending GL error with `where` ("GL error 0x0500 GL_INVALID_ENUM at draw");
// true when there was none.
bool checkError(const char* where);

// Name of a GL error code ("GL_INVALID_ENUM").
const char* errorName(GLenum error);

// glGetString as a std::string ("" when unavailable).
std::string glString(GLenum name);

// Whether the current context lists `extension` (a whole word of
// GL_EXTENSIONS) and it is not one of `hidden`.
bool hasExtension(const std::string& extension, const std::vector<std::string>& hidden = {});

}  // namespace engine::gl
