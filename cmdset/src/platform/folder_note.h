// Why the library could not use one of its folders, kept for the messages
// a client prints: a status alone cannot say which folder or what was wrong
// with it.
#pragma once

#include <cstddef>

namespace linkwerk::platform {

enum class Folder { Settings = 0, Locks = 1 };

// problem: what is wrong with path, as the end of a sentence ("is writable
// by other users"), or nullptr once the folder served.  An empty path
// stands for a folder that could not be found at all.
void note_folder(Folder folder, const char* path, const char* problem);

// The same for a failed system call: "<doing>: <the system's text for error>".
void note_folder_error(Folder folder, const char* path, const char* doing, int error);

// The last problem as a sentence, or "" when there was none.  Always
// terminated within size.
void folder_note(Folder folder, char* text, size_t size);

}  // namespace linkwerk::platform
