// The page codec of the per-user database: Blowfish in ECB mode over whole 8-byte blocks, keyed by a 32-byte key
// built at run time from the account's text and this machine's adapter. The database layer calls these callbacks
// for every page it reads or writes (platform/system/SqliteCodec.h).
#pragma once

#include "platform/base/String.h"

// Reports in *overhead the bytes enciphering adds to a page: none, so pages keep their size.
int DbCodecGetOverhead(const void* in, int inLength, int* overhead);
// Forgets the key; until SetDbCodecKey runs again every page fails.
void DbCodecClearKey();
// Enciphers or deciphers inLength bytes into out, stores the count in *outLength and returns 1. Returns 0 (and a
// count of 0) when no key is set or the length is not a whole number of blocks: a codec error fails the page.
int DbCodecEncryptPage(const void* in, int inLength, void* out, void* unused, int* outLength);
int DbCodecDecryptPage(const void* in, int inLength, void* out, void* unused, int* outLength);
// The key is the upper-case MD5 hex text of the UTF-8 of text + the adapter's MAC text; it is never stored.
void SetDbCodecKey(const CString& text);
