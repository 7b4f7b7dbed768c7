# Our own warnings, for the main tree and the fuzz tree alike; third-party code (googletest)
# is built without them.
set(BREVON_WARNINGS -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion -Werror)
