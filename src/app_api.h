/* The C interface between the host program and the application library.
 * The host loads the library at run time and finds these functions by name, so it needs no Qt headers
 * and a library of another build can be refused by its interface version. */
#ifndef TOVAKA_APP_API_H
#define TOVAKA_APP_API_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(_WIN32)
#define TOVAKA_APP_API __declspec(dllexport)
#else
#define TOVAKA_APP_API __attribute__((visibility("default")))
#endif

#define TOVAKA_APP_API_VERSION 1

typedef struct TovakaApp TovakaApp;

/* Version of this interface that the library speaks; the host refuses a library of another version. */
TOVAKA_APP_API int tovaka_app_api_version(void);

/* Starts the application runtime. data_dir is the absolute path of the folder that holds the library and
 * its assets; argv holds the program's command-line arguments 1..n as UTF-8 texts (the program path is not
 * among them). Returns NULL when the runtime cannot start. */
TOVAKA_APP_API TovakaApp* tovaka_app_create(const char* data_dir, int argc, const char* const* argv);

/* Registers one platform service by name. The services must come in their fixed order; returns 0 on success,
 * -1 for an unknown, repeated or out-of-order name (the reason goes to standard error). */
TOVAKA_APP_API int tovaka_app_register_service(TovakaApp* app, const char* name);

/* Creates the root view as a top-level window with this title and shows it. Sizes are in logical pixels: the window
 * is width × height where the screen at (x, y) has room for it with its frame, else as large as fits, and it stands
 * centred on that screen's available area.
 * Returns 0 on success. */
TOVAKA_APP_API int tovaka_app_show(TovakaApp* app, const char* title, int x, int y, int width, int height);

/* Runs the event loop until the last window closes and returns the program's exit code. */
TOVAKA_APP_API int tovaka_app_run(TovakaApp* app);

/* Shuts the runtime down and frees it. */
TOVAKA_APP_API void tovaka_app_destroy(TovakaApp* app);

/* The entry points below came later within the same interface version: a host looks them up and copes without
 * them, so an older library still loads. */

/* DPI of the screen nearest to the point (x, y): 96 times the screen's scale factor. A host multiplies placements
 * in 96-DPI units by dpi / 96. */
TOVAKA_APP_API int tovaka_app_screen_dpi(TovakaApp* app, int x, int y);

/* Like tovaka_app_show, with the window's geometry in device pixels. */
TOVAKA_APP_API int tovaka_app_show_pixels(TovakaApp* app, const char* title, int x, int y, int width, int height);

/* For a host that runs its own window and message loop. Builds the root view, hidden, as a child of the native
 * window `parent` (none: a window of its own) with a size in device pixels; the services must be registered.
 * Returns 0 on success. */
TOVAKA_APP_API int tovaka_app_create_view(TovakaApp* app, uintptr_t parent, int width, int height);

/* The native window of the view (a window handle on Windows), 0 before tovaka_app_create_view. */
TOVAKA_APP_API uintptr_t tovaka_app_view_native_handle(TovakaApp* app);

/* Calls callback(context) once, from the event loop, after the view has drawn its next frame, or as soon as it
 * cannot draw because its window is not on screen yet. Returns 0 on success. */
TOVAKA_APP_API int tovaka_app_on_next_frame(TovakaApp* app, void (*callback)(void*), void* context);

/* Shows the view when hidden and asks it to redraw. */
TOVAKA_APP_API void tovaka_app_redraw_view(TovakaApp* app);

/* Offers a message of the host's top-level window to the runtime before the host handles it. Returns 1 and sets
 * *result when the runtime consumed it, else 0. On systems other than Windows it returns 0. */
TOVAKA_APP_API int tovaka_app_offer_window_message(TovakaApp* app, uintptr_t window, unsigned message, uintptr_t wparam,
                                                   intptr_t lparam, intptr_t* result);

/* Tells the runtime that the system's set of fonts changed. */
TOVAKA_APP_API void tovaka_app_reload_system_fonts(TovakaApp* app);

/* For a host that runs its own window and message loop: the application cannot end that loop, so when it wants to
 * end (the user chose to leave it) it calls callback(context) from its event loop instead of closing its view, and
 * the host closes its window. The callback must not destroy the runtime itself; posting a close message to the
 * window does. A NULL callback removes the handler: the view then closes itself, which ends tovaka_app_run when it
 * was the last window. Returns 0 on success. */
TOVAKA_APP_API int tovaka_app_on_close_request(TovakaApp* app, void (*callback)(void*), void* context);

#ifdef __cplusplus
}
#endif

#endif
