/* The C interface between the host program and the application library.
 * The host loads the library at run time and finds these functions by name, so it needs no Qt headers
 * and a library of another build can be refused by its interface version. */
#ifndef TOVAKA_APP_API_H
#define TOVAKA_APP_API_H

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

/* Creates the root view as a top-level window with this title and outer geometry in logical pixels, and shows it.
 * Returns 0 on success. */
TOVAKA_APP_API int tovaka_app_show(TovakaApp* app, const char* title, int x, int y, int width, int height);

/* Runs the event loop until the last window closes and returns the program's exit code. */
TOVAKA_APP_API int tovaka_app_run(TovakaApp* app);

/* Shuts the runtime down and frees it. */
TOVAKA_APP_API void tovaka_app_destroy(TovakaApp* app);

#ifdef __cplusplus
}
#endif

#endif
