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

using Method = void (*)(void*);

// Notes an open window being closed, then closes it. Creating a window closes
// it first, while not yet open: that is no close. SFML 2.5 has isOpen on
// sf::Window, 2.6 on its base sf::WindowBase.
void closeWindow(void* self, const char* realClose)
{
    auto isOpen = reinterpret_cast<bool (*)(const void*)>(dlsym(RTLD_NEXT, "_ZNK2sf10WindowBase6isOpenEv"));
    if (isOpen == nullptr) {
        isOpen = reinterpret_cast<bool (*)(const void*)>(dlsym(RTLD_NEXT, "_ZNK2sf6Window6isOpenEv"));
    }
    if (!windowClosed && isOpen != nullptr && isOpen(self)) {
        note("window closed");
        windowClosed = true;
    }
    reinterpret_cast<Method>(dlsym(RTLD_NEXT, realClose))(self);
}

}

extern "C" {

char alcCloseDevice(ALCdevice* device)
{
    auto real = reinterpret_cast<char (*)(ALCdevice*)>(dlsym(RTLD_NEXT, "alcCloseDevice"));
    note("audio device released");
    return real(device);
}

// sf::Window::close() in SFML 2.5. In 2.6 it is virtual, called through the
// object's table, and ends in sf::WindowBase::close(), which is caught below.
void _ZN2sf6Window5closeEv(void* self)
{
    closeWindow(self, "_ZN2sf6Window5closeEv");
}

// sf::WindowBase::close(), SFML 2.6 only.
void _ZN2sf10WindowBase5closeEv(void* self)
{
    closeWindow(self, "_ZN2sf10WindowBase5closeEv");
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
