/* A file server that answers late or never, for the station check's tests. Preloaded into the
 * Wine processes of a test (LD_PRELOAD), it holds up the platform's questions about every Unix
 * path that contains the text on the first line of the file C:\slow-paths.conf of the process's
 * own prefix, for the milliseconds on its second line (none: ten minutes), as a sleeping or
 * unreachable server holds up a network drive. Without that file every path is answered at
 * once. The file is the prefix's, not one beside this library, since the tests of both
 * platforms run side by side: one case's slow server must not hold up another prefix. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

/* $WINEPREFIX/drive_c/slow-paths.conf; none outside a prefix. */
static const char* Settings(void) {
    static char path[4096];
    if (*path) return path;
    const char* prefix = getenv("WINEPREFIX");
    if (!prefix || !*prefix) return NULL;
    if (snprintf(path, sizeof path, "%s/drive_c/slow-paths.conf", prefix) >= (int)sizeof path) {
        *path = '\0';
        return NULL;
    }
    return path;
}

static void HoldUp(const char* path) {
    const char* settings = Settings();
    if (!settings || !path) return;
    const int file = open(settings, O_RDONLY);
    if (file < 0) return;
    char text[512] = {0};
    const ssize_t length = read(file, text, sizeof text - 1);
    close(file);
    if (length <= 0) return;
    char* wait = strchr(text, '\n');
    if (wait) *wait++ = '\0';
    if (!*text || !strstr(path, text)) return;
    const long milliseconds = wait && *wait >= '0' && *wait <= '9' ? atol(wait) : 600000L;
    struct timespec left = {milliseconds / 1000, (milliseconds % 1000) * 1000000L};
    while (nanosleep(&left, &left) != 0) {
    }
}

/* Wine's ntdll asks through these (the 64-bit time forms of 32-bit glibc). */
#define FORWARD(name, parameters, arguments, path)                    \
    int name parameters {                                             \
        static int(*next) parameters;                                 \
        if (!next) next = (int(*) parameters)dlsym(RTLD_NEXT, #name); \
        HoldUp(path);                                                 \
        return next arguments;                                        \
    }

struct stat;
FORWARD(__stat64_time64, (const char* path, struct stat* out), (path, out), path)
FORWARD(__lstat64_time64, (const char* path, struct stat* out), (path, out), path)
FORWARD(__fstatat64_time64, (int folder, const char* path, struct stat* out, int flags),
        (folder, path, out, flags), path)
