/* The module's C entry points, as a host resolves them. `tavo_export` answers the suite's own
 * names ("TAVO:INIT", "PELUX:TREEAPP", ...) with the entry point, or null for an unknown name.
 *
 *   "TAVO:INIT"  tavo_init_fn    errors and ini are a suite ErrorClass and INIClass, or null
 *   "TAVO:KILL"  tavo_kill_fn
 *   "O_VERVRF"   tavo_vervrf_fn  1 when the registered file uses the "CLARION" driver
 *   any other    tavo_procedure_fn, a window procedure: runs its window on the calling thread
 *
 * Each window procedure is also exported under its name with "_" for ":" ("TAVO_INSTARH"),
 * declared with TAVO_API in the window's own file.
 */
#ifndef TAVO_MODULE_EXPORTS_H
#define TAVO_MODULE_EXPORTS_H

#ifdef __cplusplus
extern "C" {
#endif

typedef void (*tavo_init_fn)(void* errors, void* ini);
typedef void (*tavo_kill_fn)(void);
typedef unsigned char (*tavo_vervrf_fn)(const char* name);
typedef void (*tavo_procedure_fn)(void);

typedef void* (*tavo_export_fn)(const char* name);

/* Visible outside the module: a DLL's export on Windows, default visibility elsewhere (the module
 * is built with every other symbol hidden). */
#if defined(_WIN32)
#define TAVO_API __declspec(dllexport)
#else
#define TAVO_API __attribute__((visibility("default")))
#endif

TAVO_API void* tavo_export(const char* name);

TAVO_API void TAVO_INIT(void* errors, void* ini);
TAVO_API void TAVO_KILL(void);
TAVO_API unsigned char O_VERVRF(const char* name);

#ifdef __cplusplus
}
#endif

#endif
