#pragma once

#include <sys/stat.h>

#include <string>

namespace x12 {

// Opens the path only when it names a regular file, and never waits on the way: a FIFO, a
// device or a socket is refused before any read or write could block or run without end.
// Answers the descriptor (close-on-exec) with the open file's status, or -1 with the reason in
// problem. With statusTaken, status already holds the path's own, taken just before, and the
// path is not looked at again before opening.
int OpenRegularFile(const std::string& path, int flags, struct stat& status, std::string& problem,
                    bool statusTaken = false);

// The text of the current errno.
std::string ErrnoText();

}  // namespace x12
