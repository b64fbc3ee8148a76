/*
 * Compiles and links shader programs and wraps GL's error and extension queries. buildProgram runs
 * compileShader for both stages and hands the results to linkProgram; a failure at any step
 * returns 0, logs the reason and copies it to the caller's string if one was given. These
 * functions keep no state of their own and work on the context current on the calling thread.
 */
#include "engine/render/gl/GlUtil.h"

#include "engine/platform/Log.h"

namespace engine::gl {
namespace {

std::string shaderLog(GLuint shader) {
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    // GL counts the terminating zero in the length, so 1 means an empty log.
    if (length <= 1) return "";
    std::string text(size_t(length), '\0');
    glGetShaderInfoLog(shader, length, nullptr, &text[0]);
    // Cuts the text at the first zero byte, dropping the terminator and any unused space.
    text.resize(text.find('\0') == std::string::npos ? text.size() : text.find('\0'));
    return text;
}

std::string programLog(GLuint program) {
    GLint length = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    if (length <= 1) return "";
    std::string text(size_t(length), '\0');
    glGetProgramInfoLog(program, length, nullptr, &text[0]);
    text.resize(text.find('\0') == std::string::npos ? text.size() : text.find('\0'));
    return text;
}

}  // namespace

GLuint compileShader(GLenum type, const std::string& source, std::string* log) {
    if (log) log->clear();
    GLuint shader = glCreateShader(type);
    if (shader == 0) {
        if (log) *log = "glCreateShader failed";
        checkError("glCreateShader");
        return 0;
    }
    const char* text = source.c_str();
    const GLint length = GLint(source.size());
    // The length is passed along, so GL does not look for a terminating zero.
    glShaderSource(shader, 1, &text, &length);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        std::string why = shaderLog(shader);
        if (why.empty()) why = "compile failed (no log)";
        ENGINE_LOG_ERROR("gl: %s shader does not compile: %s",
                         type == GL_VERTEX_SHADER ? "vertex" : "fragment", why.c_str());
        if (log) *log = why;
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

GLuint linkProgram(GLuint vertexShader, GLuint fragmentShader, const AttributeBindings& attributes,
                   std::string* log) {
    if (log) log->clear();
    GLuint program = glCreateProgram();
    if (program == 0) {
        if (log) *log = "glCreateProgram failed";
        checkError("glCreateProgram");
        return 0;
    }
    glAttachShader(program, vertexShader);
    glAttachShader(program, fragmentShader);
    // Bindings take effect at the next link, so they must be set before glLinkProgram.
    for (const auto& a : attributes) glBindAttribLocation(program, a.first, a.second.c_str());
    glLinkProgram(program);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    // GL keeps a deleted shader alive while it is attached to a program. Detaching here lets the
    // deletes in buildProgram free both stages.
    glDetachShader(program, vertexShader);
    glDetachShader(program, fragmentShader);
    if (ok != GL_TRUE) {
        std::string why = programLog(program);
        if (why.empty()) why = "link failed (no log)";
        ENGINE_LOG_ERROR("gl: program does not link: %s", why.c_str());
        if (log) *log = why;
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

GLuint buildProgram(const std::string& vertexSource, const std::string& fragmentSource,
                    const AttributeBindings& attributes, std::string* log) {
    GLuint vs = compileShader(GL_VERTEX_SHADER, vertexSource, log);
    if (vs == 0) return 0;
    GLuint fs = compileShader(GL_FRAGMENT_SHADER, fragmentSource, log);
    if (fs == 0) {
        glDeleteShader(vs);
        return 0;
    }
    GLuint program = linkProgram(vs, fs, attributes, log);
    // The linked program no longer needs its shaders, and after a failed link they are of no use,
    // so they go in both cases.
    glDeleteShader(vs);
    glDeleteShader(fs);
    return program;
}

const char* errorName(GLenum error) {
    switch (error) {
        case GL_NO_ERROR:
            return "GL_NO_ERROR";
        case GL_INVALID_ENUM:
            return "GL_INVALID_ENUM";
        case GL_INVALID_VALUE:
            return "GL_INVALID_VALUE";
        case GL_INVALID_OPERATION:
            return "GL_INVALID_OPERATION";
        case GL_INVALID_FRAMEBUFFER_OPERATION:
            return "GL_INVALID_FRAMEBUFFER_OPERATION";
        case GL_OUT_OF_MEMORY:
            return "GL_OUT_OF_MEMORY";
        default:
            return "unknown GL error";
    }
}

// Empties the queue of pending flags, so an error raised by an earlier, unchecked call is reported
// under this `where` and makes the result false as well.
bool checkError(const char* where) {
    bool clean = true;
    // glGetError returns one flag at a time; a lost context keeps returning one.
    for (int i = 0; i < 16; ++i) {
        GLenum e = glGetError();
        if (e == GL_NO_ERROR) break;
        clean = false;
        ENGINE_LOG_ERROR("GL error 0x%04x %s at %s", unsigned(e), errorName(e), where ? where : "?");
    }
    return clean;
}

std::string glString(GLenum name) {
    const GLubyte* s = glGetString(name);
    // Null becomes an empty string, in which hasExtension finds nothing.
    return s ? reinterpret_cast<const char*>(s) : "";
}

bool hasExtension(const std::string& extension, const std::vector<std::string>& hidden) {
    for (const std::string& h : hidden)
        if (h == extension) return false;
    // Spaces on both sides make the search match whole names: "GL_EXT_foo" is not found inside
    // "GL_EXT_foo2", and the first and last names in the list still match.
    const std::string all = " " + glString(GL_EXTENSIONS) + " ";
    return all.find(" " + extension + " ") != std::string::npos;
}

}  // namespace engine::gl
