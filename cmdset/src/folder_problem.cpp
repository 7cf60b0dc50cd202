// Why a folder the library needs could not serve, in words for the person
// who has to mend it: the status codes name the failure, not the folder.
#include "platform/folder_note.h"
#include "tkcmdset.h"

extern "C" TKCMDSET_API uint16_t tkcmdset_get_folder_problem(uint8_t folder, char* text,
                                                             uint16_t length) {
  using linkwerk::platform::Folder;
  if (text == nullptr || length == 0) return 0;
  text[0] = '\0';
  if (folder == TKCMDSET_SETTINGS_FOLDER)
    linkwerk::platform::folder_note(Folder::Settings, text, length);
  if (folder == TKCMDSET_LOCK_FOLDER) linkwerk::platform::folder_note(Folder::Locks, text, length);
  return 0;
}
