/*
 * Sends synthetic pointer, wheel and key events to the X server through the XTEST extension, with
 * libX11 and libXtst loaded at run time and their functions bound by name. The constructor checks
 * the display variable, loads the libraries, binds the symbols, opens the connection and checks
 * for the extension; the first step that fails sets failure_ and ends it. Each input method does
 * nothing while failure_ is non-empty. Otherwise it sends its events and syncs, so they have
 * reached the server when it returns.
 */
#include "bench/x11/XTestInput.h"

#include <dlfcn.h>

#include <cstdlib>

struct TXTestInput::TApi {
    void *x11 = nullptr;
    void *xtst = nullptr;
    void *(*openDisplay)(const char *) = nullptr;
    int (*closeDisplay)(void *) = nullptr;
    int (*flush)(void *) = nullptr;
    int (*sync)(void *, int) = nullptr;
    int (*queryExtension)(void *, int *, int *, int *, int *) = nullptr;
    int (*fakeButton)(void *, unsigned, int, unsigned long) = nullptr;
    int (*fakeMotion)(void *, int, int, int, unsigned long) = nullptr;
    int (*fakeKey)(void *, unsigned, int, unsigned long) = nullptr;
    unsigned char (*keysymToKeycode)(void *, unsigned long) = nullptr;

    // Returns false when the library lacks the symbol; f is then null.
    template <typename F> bool Bind(void *library, const char *name, F &f)
    {
        f = reinterpret_cast<F>(dlsym(library, name));
        return f != nullptr;
    }
};

TXTestInput::TXTestInput() : api_(std::make_unique<TApi>())
{
    if (!std::getenv("DISPLAY") || !*std::getenv("DISPLAY")) {
        failure_ = "no X display (DISPLAY is not set)";
        return;
    }
    // RTLD_NOW resolves every symbol at load, so a library with a missing dependency fails here
    // rather than at its first call.
    api_->x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    api_->xtst = dlopen("libXtst.so.6", RTLD_NOW | RTLD_LOCAL);
    if (!api_->x11 || !api_->xtst) {
        failure_ = "libX11.so.6 or libXtst.so.6 is not installed";
        return;
    }
    if (!api_->Bind(api_->x11, "XOpenDisplay", api_->openDisplay)
        || !api_->Bind(api_->x11, "XCloseDisplay", api_->closeDisplay)
        || !api_->Bind(api_->x11, "XFlush", api_->flush) || !api_->Bind(api_->x11, "XSync", api_->sync)
        || !api_->Bind(api_->xtst, "XTestQueryExtension", api_->queryExtension)
        || !api_->Bind(api_->xtst, "XTestFakeButtonEvent", api_->fakeButton)
        || !api_->Bind(api_->xtst, "XTestFakeMotionEvent", api_->fakeMotion)
        || !api_->Bind(api_->xtst, "XTestFakeKeyEvent", api_->fakeKey)
        || !api_->Bind(api_->x11, "XKeysymToKeycode", api_->keysymToKeycode)) {
        failure_ = "the X libraries lack the XTEST functions";
        return;
    }
    // A null name makes Xlib take the display from DISPLAY, which was checked above.
    display_ = api_->openDisplay(nullptr);
    if (!display_) {
        failure_ = "the X display cannot be opened";
        return;
    }
    int event = 0, error = 0, major = 0, minor = 0;
    // On failure the display stays open, and the destructor closes it.
    if (!api_->queryExtension(display_, &event, &error, &major, &minor))
        failure_ = "the X server has no XTEST extension";
}

TXTestInput::~TXTestInput()
{
    // The display is closed before the libraries are unloaded, because closeDisplay lives in
    // libX11.
    if (display_)
        api_->closeDisplay(display_);
    if (api_->xtst)
        dlclose(api_->xtst);
    if (api_->x11)
        dlclose(api_->x11);
}

void TXTestInput::MovePointer(int screenX, int screenY)
{
    if (!failure_.empty())
        return;
    // Screen -1 is the screen the pointer is on; the last argument is a delay of 0 ms.
    api_->fakeMotion(display_, -1, screenX, screenY, 0);
    // With discard false, sync waits until the server has handled every request sent.
    api_->sync(display_, 0);
}

void TXTestInput::TurnWheel(bool down, int notches, bool together)
{
    if (!failure_.empty())
        return;
    // By X convention, buttons 4 and 5 are the wheel's up and down.
    const unsigned button = down ? 5 : 4;
    for (int i = 0; i < notches; ++i) {
        api_->fakeButton(display_, button, 1, 0);
        api_->fakeButton(display_, button, 0, 0);
        // Syncing per notch sends each notch on its own; otherwise the final sync sends them all
        // at once. A count of zero or less sends nothing.
        if (!together)
            api_->sync(display_, 0);
    }
    api_->sync(display_, 0);
}

void TXTestInput::Click()
{
    if (!failure_.empty())
        return;
    api_->fakeButton(display_, 1, 1, 0);
    api_->fakeButton(display_, 1, 0, 0);
    api_->sync(display_, 0);
}

void TXTestInput::Button(bool press)
{
    if (!failure_.empty())
        return;
    api_->fakeButton(display_, 1, press ? 1 : 0, 0);
    api_->sync(display_, 0);
}

void TXTestInput::PressKey(unsigned long keysym, bool control)
{
    if (!failure_.empty())
        return;
    constexpr unsigned long kControlL = 0xffe3;
    const unsigned key = api_->keysymToKeycode(display_, keysym);
    const unsigned ctrl = api_->keysymToKeycode(display_, kControlL);
    // Control goes down before the key and up after it, so the key is seen with Control held.
    if (control)
        api_->fakeKey(display_, ctrl, 1, 0);
    api_->fakeKey(display_, key, 1, 0);
    api_->fakeKey(display_, key, 0, 0);
    if (control)
        api_->fakeKey(display_, ctrl, 0, 0);
    api_->sync(display_, 0);
}
