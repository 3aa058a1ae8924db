// PlaySound: a short wave file played on the desktop's default audio output, without waiting for it.
#pragma once

#include "platform/base/Win32Types.h"

#define SND_SYNC 0x0000
#define SND_ASYNC 0x0001
#define SND_NODEFAULT 0x0002
#define SND_LOOP 0x0008
#define SND_NOSTOP 0x0010
#define SND_PURGE 0x0040
#define SND_FILENAME 0x00020000L

// Plays the wave file at sound (any flags; it never waits for the sound to end) in place of the sound playing now;
// a null sound stops it. FALSE, with a line in the program's log, when there is no audio output or the file is not
// there; nothing else happens then.
BOOL PlaySoundW(LPCWSTR sound, HMODULE module, DWORD flags);
inline BOOL PlaySound(LPCWSTR sound, HMODULE module, DWORD flags) {
    return PlaySoundW(sound, module, flags);
}
