// The process-wide update manager. Here: the version query sent at start-up and its address; comparing the
// answer with the client's version and the update dialog come with the updater.
#pragma once

#include "platform/String.h"

// The built-in addresses on the download host.
extern const CString g_strVersionQueryUrl;
extern const CString g_strSetupDownloadUrl;

class CUpgradeMngr {
public:
    static CUpgradeMngr* GetInstance();
    // Sends the version query in the background and returns at once.
    void RequestVersionInfo();
    // The address the query goes to: the override when "stage.ini" gave one, else the built-in address.
    CString QueryUrl() const;

    CString m_strQueryUrlOverride;  // from "stage.ini" [VER] url; empty by default
    int m_nQueriesSent = 0;

private:
    CUpgradeMngr() = default;
};
