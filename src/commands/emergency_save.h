// When the terminal goes away, the process is told to end or it crashes,
// the text is written out, so nothing typed is lost. The handler that does
// it may interrupt any change of the text, so it never reads the grid
// itself: it writes the copy taken at the last moment the program waited
// for a key, when no change was half done.
#pragma once

#include <cstdint>

namespace ternok {

// Most names tried after NAME.save in each place: NAME.save.1 up to
// NAME.save.99.
constexpr int MaxSaveSuffix = 99;

// Copies the grid and ProgramFileName for EmergencySave. Cheap enough for
// every key: two fixed blocks copied.
void KeepTextForEmergency();

// The places tried when none of the names beside the file can be created:
// the home directory, then the temporary directory. PrepareEmergencySave
// takes them from the environment (HOME, or the password entry; TMPDIR, or
// /tmp); tests set their own. nullptr or "" leaves a place out.
void PrepareEmergencySave();
void SetEmergencyPlaces(const char* home, const char* temporary);

// Writes the kept text, when it is not blank, in the program text file
// format to the first of NAME.save, NAME.save.1, ... that does not exist
// yet, NAME being the kept ProgramFileName; failing that, to the same
// names of its last component in the home directory, then in the
// temporary directory. Returns a line for standard error saying where the
// text went or that it could not be saved, or nullptr when there was
// nothing to save. Async-signal-safe: runs in the signal handlers.
const char* EmergencySave();

// Writes `grid` as EmergencySave writes the kept text, by the same names,
// places and rules, for a text that a command is about to throw away; but
// when the newest copy of `name` (the one modified last) in the place tried
// holds the same bytes already, nothing is written. Returns what
// EmergencySave would say, or nullptr when the text is blank or that copy
// holds it.
const char* KeepCopy(const uint8_t* grid, const char* name);

// Forgets the kept text and the places.
void ResetEmergencySave();

} // namespace ternok
