// Included by exactly one file of each target that parses JSON with QtCore.
//
// QtCore 5.15's JSON parser loses a non-empty array or object that a later
// duplicate key replaces ([{"current":[0],"current":1.5}] leaks its [0]).
// The leak is Qt's own and nothing here can free it; the full unwind through
// QtCore, which keeps no frame pointers, lets the suppression see the frame.
#pragma once

extern "C" const char* __asan_default_options() { return "fast_unwind_on_malloc=0"; }
extern "C" const char* __lsan_default_suppressions() { return "leak:QJsonDocument::fromJson\n"; }
