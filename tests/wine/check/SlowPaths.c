/* A file server that answers late or never, for the station check's tests. Preloaded into the
 * Wine processes of a test (LD_PRELOAD), it holds up the platform's questions about every Unix
 * path that contains the text on the first line of its settings file, for the milliseconds on
 * its second line (none: ten minutes), as a sleeping or unreachable server holds up a network
 * drive. The settings file is C:\slow-paths.conf of the process's own prefix, so that the cases
 * that run side by side, each in its prefix, never hold up one another. Without it, every path
 * is answered at once. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

/* $WINEPREFIX/drive_c/slow-paths.conf; none outside a prefix. */
static const char* PrefixSettings(void) {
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

static int OpenSettings(void) {
    const char* settings = PrefixSettings();
    return settings ? open(settings, O_RDONLY) : -1;
}

static void HoldUp(const char* path) {
    if (!path) return;
    const int file = OpenSettings();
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
