/* What Wine prints of the events the add-in writes, in a file the test reads. Wine keeps no
 * event log: its ReportEventW prints the event's type and identifier (a fixme line of the
 * advapi channel) and each insert (a line of the eventlog channel) on the standard error.
 * Preloaded into the Wine processes of a test (LD_PRELOAD), this turns those two channels on
 * and sends each process's standard error to the end of the prefix's C:\wine-events.log. */
#define _GNU_SOURCE
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

__attribute__((constructor)) static void CaptureEvents(void) {
    const char* prefix = getenv("WINEPREFIX");
    if (!prefix) return;
    char path[4096];
    if (snprintf(path, sizeof path, "%s/drive_c/wine-events.log", prefix) >= (int)sizeof path)
        return;
    const int file = open(path, O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (file < 0) return;
    dup2(file, 2);
    close(file);
    setenv("WINEDEBUG", "-all,fixme+advapi,+eventlog", 1);
}
