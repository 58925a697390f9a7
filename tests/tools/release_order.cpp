/* Preloaded into the demo by a test: notes, in a file named by RELEASE_LOG,
 * every release of an audio device, every window closed (its X window goes
 * at once) and every window object destroyed, in the order they happen, then
 * calls the real function. Once a window has been closed it also notes every
 * frame begun (a render target cleared) and shown: none should be. */
#include <dlfcn.h>
#include <cstdio>
#include <cstdlib>

struct ALCdevice;

namespace {

bool windowClosed = false;

void note(const char* what)
{
    const char* path = std::getenv("RELEASE_LOG");
    std::FILE* log = path != nullptr ? std::fopen(path, "a") : nullptr;
    if (log != nullptr) {
        std::fprintf(log, "%s\n", what);
        std::fclose(log);
    }
}

}

extern "C" {

char alcCloseDevice(ALCdevice* device)
{
    auto real = reinterpret_cast<char (*)(ALCdevice*)>(dlsym(RTLD_NEXT, "alcCloseDevice"));
    note("audio device released");
    return real(device);
}

// sf::Window::close(); creating a window closes it first, while not yet open.
void _ZN2sf6Window5closeEv(void* self)
{
    auto real = reinterpret_cast<void (*)(void*)>(dlsym(RTLD_NEXT, "_ZN2sf6Window5closeEv"));
    auto isOpen = reinterpret_cast<bool (*)(const void*)>(dlsym(RTLD_NEXT, "_ZNK2sf6Window6isOpenEv"));
    if (isOpen(self)) {
        note("window closed");
        windowClosed = true;
    }
    real(self);
}

// sf::RenderTarget::clear(const sf::Color&): every frame begins with it.
void _ZN2sf12RenderTarget5clearERKNS_5ColorE(void* self, const void* color)
{
    auto real = reinterpret_cast<void (*)(void*, const void*)>(
        dlsym(RTLD_NEXT, "_ZN2sf12RenderTarget5clearERKNS_5ColorE"));
    if (windowClosed) {
        note("frame drawn after the window closed");
    }
    real(self, color);
}

// sf::Window::display()
void _ZN2sf6Window7displayEv(void* self)
{
    auto real = reinterpret_cast<void (*)(void*)>(dlsym(RTLD_NEXT, "_ZN2sf6Window7displayEv"));
    if (windowClosed) {
        note("frame shown after the window closed");
    }
    real(self);
}

// sf::RenderWindow::~RenderWindow()
void _ZN2sf12RenderWindowD1Ev(void* self)
{
    auto real = reinterpret_cast<void (*)(void*)>(dlsym(RTLD_NEXT, "_ZN2sf12RenderWindowD1Ev"));
    note("window object destroyed");
    real(self);
}

}
