/*
 * Reads the Caps, Num and Scroll Lock lights from X11's keyboard extension through the Qt
 * application's X11 display; builds without X11 support, or a run with no display, give nothing.
 */
#include "platform/qtkit/lock_keys.h"

#include <QGuiApplication>

#ifdef MIXPLANT_X11
#include <X11/XKBlib.h>
#endif

namespace mp {

#ifdef MIXPLANT_X11
namespace {

// One named indicator of the core keyboard; false when the keymap has none.
bool indicator(Display* display, const char* name) {
    // True asks only for an existing atom, so a name the server does not know yields None instead
    // of being created.
    Atom atom = XInternAtom(display, name, True);
    if (atom == None) return false;
    Bool on = False;
    if (!XkbGetNamedIndicator(display, atom, nullptr, &on, nullptr, nullptr)) return false;
    return on == True;
}

}  // namespace

std::optional<LockKeys> readLockKeys() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display* display = x11 ? x11->display() : nullptr;
    if (!display) return std::nullopt;
    return LockKeys{indicator(display, "Caps Lock"), indicator(display, "Num Lock"), indicator(display, "Scroll Lock")};
}

#else

std::optional<LockKeys> readLockKeys() { return std::nullopt; }

#endif

}  // namespace mp
