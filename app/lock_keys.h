#pragma once
// The states of Caps Lock, Num Lock and Scroll Lock for the status bar's indicators.

struct LockKeyStates
{
    bool caps = false;
    bool num = false;
    bool scroll = false;
};

// Asks the window system. False when it cannot tell (not an X11 display, or the X library
// cannot be loaded); the caller then follows the lock keys it sees pressed.
bool QueryLockKeyStates(LockKeyStates *states);
