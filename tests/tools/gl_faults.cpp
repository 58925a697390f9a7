/* Preloaded into demo-capture by a test: OpenGL as it misbehaves.
 *
 * GL_FAULT_READ_BACK=N: the N-th glReadPixels call (from 1) reads nothing and
 * leaves GL_INVALID_OPERATION for the next glGetError, as a driver does that
 * refuses a read-back.
 *
 * GL_FAULT_DRAW_US=U: every glDrawArrays hands the driver U microseconds of
 * work, which it does by the next glFinish, as a driver that draws behind
 * the program's back does: a timer running through that glFinish counts it.
 */
#include <GL/gl.h>
#include <chrono>
#include <cstdlib>
#include <dlfcn.h>
#include <thread>

namespace {

long setting(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? std::atol(value) : 0;
}

long readBacks = 0;
GLenum injectedError = GL_NO_ERROR;
long owedMicroseconds = 0;

}

extern "C" {

void glReadPixels(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type, void* pixels)
{
    readBacks += 1;
    if (readBacks == setting("GL_FAULT_READ_BACK")) {
        injectedError = GL_INVALID_OPERATION;
        return;
    }
    auto real = reinterpret_cast<void (*)(GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, void*)>(
        dlsym(RTLD_NEXT, "glReadPixels"));
    real(x, y, width, height, format, type, pixels);
}

GLenum glGetError()
{
    if (injectedError != GL_NO_ERROR) {
        const GLenum error = injectedError;
        injectedError = GL_NO_ERROR;
        return error;
    }
    return reinterpret_cast<GLenum (*)()>(dlsym(RTLD_NEXT, "glGetError"))();
}

void glDrawArrays(GLenum mode, GLint first, GLsizei count)
{
    owedMicroseconds += setting("GL_FAULT_DRAW_US");
    reinterpret_cast<void (*)(GLenum, GLint, GLsizei)>(dlsym(RTLD_NEXT, "glDrawArrays"))(mode, first, count);
}

void glFinish()
{
    std::this_thread::sleep_for(std::chrono::microseconds(owedMicroseconds));
    owedMicroseconds = 0;
    reinterpret_cast<void (*)()>(dlsym(RTLD_NEXT, "glFinish"))();
}

}
