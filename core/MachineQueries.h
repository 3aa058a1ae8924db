// Questions about this machine: the network adapter's MAC text, which keys the enciphered settings, the friend
// cache and the database pages, and whether the machine has a network address at all.
#pragma once

#include "platform/base/String.h"

// The MAC text of the machine's adapter ("00:1A:2B:3C:4D:5E"), or empty. Kept for the rest of the run once found.
CString GetMacAddress();
// True when the machine has an IPv4 address outside the loopback range.
bool HasNetworkAddress();
