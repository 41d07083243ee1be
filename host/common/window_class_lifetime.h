#pragma once

// The one window class of the program, registered at the first Open and unregistered only when no window object is
// left, so a window that is destroyed while its object lives keeps the class for the next Open.
struct WindowClassLifetime {
    int liveWindowCount = 0;
    bool windowClassRegistered = false;

    void windowConstructed() { ++liveWindowCount; }
    // Runs before the destroyed window's teardown, so the last object's teardown sees zero.
    void windowDestroying() { --liveWindowCount; }
    bool registrationNeeded() const { return !windowClassRegistered; }
    void registered() { windowClassRegistered = true; }
    bool unregistrationDue() const { return liveWindowCount == 0; }
    void unregistered() { windowClassRegistered = false; }
};
