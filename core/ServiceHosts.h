// Where the service's hosts are: the one place that names them. The built-in defaults point at the local service
// (vorbel-devserver) on 127.0.0.1 with its default ports, so nothing leaves the machine unless a person names another
// host in the [HOST] section of "stage.ini" in the application-data folder:
//
//   [HOST]
//   location=127.0.0.1                  messaging server used until a server assignment ([M] ip and port win)
//   download=http://127.0.0.1:23080     version query and setup download
//   bridge=http://127.0.0.1:23080       bridge pages ("/?id=N")
//   stickerweb=http://127.0.0.1:23080   sticker catalogue ("/sticker/getlist.php")
//   map=http://127.0.0.1:23080          map links of location messages ("/?ll=...")
//
// Web hosts are base addresses (scheme, host, optional port) without a trailing '/'.
#pragma once

#include <string>

#include "platform/base/String.h"

struct ServiceHosts {
    std::string location = "127.0.0.1";
    CString download = L"http://127.0.0.1:23080";
    CString bridge = L"http://127.0.0.1:23080";
    CString stickerWeb = L"http://127.0.0.1:23080";
    CString map = L"http://127.0.0.1:23080";
};

// The hosts in use: the defaults until LoadServiceHosts read an override file.
const ServiceHosts& GetServiceHosts();
// Starts again from the defaults and applies the [HOST] entries of the file (a missing file or key keeps the
// default). Called by the start-up before anything is sent.
void LoadServiceHosts(const CString& stageFile);
