// The process-wide update manager. Here: the version query sent at start-up and its address; comparing the
// answer with the client's version and the update dialog come with the updater.
#pragma once

#include <string>

#include "messaging/FCHttpRequestManager.h"
#include "platform/base/String.h"

// The built-in addresses: paths on the configured download host.
CString VersionQueryUrl();
CString SetupDownloadUrl();

class CUpgradeMngr : public FCHttpRequestManager {
public:
    static CUpgradeMngr* GetInstance();
    // Sends the version query in the background and returns at once.
    void RequestVersionInfo();
    // The address the query goes to: the override when "stage.ini" gave one, else the built-in address.
    CString QueryUrl() const;
    // The body of the last complete answer to the version query (empty until one came).
    const std::string& LastVersionAnswer() const { return m_lastAnswer; }

    CString m_strQueryUrlOverride;  // from "stage.ini" [VER] url; empty by default

protected:
    void OnRequestFinished(FCHttpRequest& request) override;

private:
    CUpgradeMngr() = default;
    std::string m_lastAnswer;
};
