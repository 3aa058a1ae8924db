// Web addresses as the program opens them: only http and https with a host. Used to check an address that came
// from outside (a link in a message) before it is opened, and to show a person where a link really leads.
#pragma once

#include <string>

// The address in the form handed to the browser (host in its ASCII form, other characters percent-encoded) when it
// is a well-formed http or https address with a host; empty otherwise. Spaces, control characters and the invisible
// characters that reorder text anywhere in it make it no address.
std::wstring CanonicalWebAddress(const std::wstring& address);

// Where a checked address leads, for a person to read: scheme, host in ASCII form (so look-alike letters show as
// what they are), port, path, query and fragment, without any user name or password put in front of the host.
// Empty for an address CanonicalWebAddress refuses.
std::wstring WebAddressDisplayTarget(const std::wstring& address);
