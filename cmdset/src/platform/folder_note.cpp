/*
 * Keeps the latest problem of each folder as a sentence in a static buffer, indexed by the Folder
 * value. note_folder writes or clears an entry, and note_folder_error builds its text first and
 * goes through it. folder_note copies the entry out under the same mutex, so no caller holds a
 * pointer into the shared buffers.
 */
#include "platform/folder_note.h"

#include <pthread.h>

#include <cstdio>
#include <cstring>

namespace linkwerk::platform {
namespace {

constexpr size_t kNoteSize = 512;

pthread_mutex_t g_notes_mutex = PTHREAD_MUTEX_INITIALIZER;
char g_notes[2][kNoteSize];

const char* folder_word(Folder folder) {
  return folder == Folder::Settings ? "settings folder" : "port lock folder";
}

// A thread that forks while it writes a note must not leave the child
// locked out of every later one.
[[maybe_unused]] const bool g_child_resets =
    pthread_atfork(nullptr, nullptr, [] { g_notes_mutex = PTHREAD_MUTEX_INITIALIZER; }) == 0;

}  // namespace

void note_folder(Folder folder, const char* path, const char* problem) {
  pthread_mutex_lock(&g_notes_mutex);
  char* note = g_notes[static_cast<int>(folder)];
  if (problem == nullptr) {
    note[0] = '\0';
  } else if (path[0] == '\0') {
    // The problem text must fit after "no": "could be found" gives "no port lock folder could be
    // found".
    std::snprintf(note, kNoteSize, "no %s %s", folder_word(folder), problem);
  } else {
    std::snprintf(note, kNoteSize, "the %s %s %s", folder_word(folder), path, problem);
  }
  pthread_mutex_unlock(&g_notes_mutex);
}

void note_folder_error(Folder folder, const char* path, const char* doing, int error) {
  char system_text[128];
  char problem[256];
  // The text is taken from the return value, since GNU strerror_r may leave system_text unused.
  std::snprintf(problem, sizeof problem, "%s: %s", doing,
                strerror_r(error, system_text, sizeof system_text));
  note_folder(folder, path, problem);
}

void folder_note(Folder folder, char* text, size_t size) {
  if (size == 0) return;
  pthread_mutex_lock(&g_notes_mutex);
  std::snprintf(text, size, "%s", g_notes[static_cast<int>(folder)]);
  pthread_mutex_unlock(&g_notes_mutex);
}

}  // namespace linkwerk::platform
