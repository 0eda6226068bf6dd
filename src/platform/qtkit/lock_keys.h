#pragma once

#include <optional>

namespace mp {

// The keyboard's lock keys as its lights show them.
struct LockKeys {
    bool capsLock = false;
    bool numLock = false;
    bool scrollLock = false;
};

// The lock keys' state as the window system holds it (X11's keyboard
// extension), or nothing where the program cannot ask (another platform, no
// display): the caller then keeps what it has seen of the key presses.
std::optional<LockKeys> readLockKeys();

}  // namespace mp
