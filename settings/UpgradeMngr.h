// The process-wide update manager: asks the download host for the newest client version, compares it with the
// client's own and, when the answer names a newer one, runs the update dialog and hands over to the verified
// package it staged. The version query, the reply parsing and the comparison are also used by the program
// information dialog.
#pragma once

#include <string>
#include <vector>

#include "core/VorbelApp.h"
#include "messaging/FCHttpRequestManager.h"
#include "platform/base/String.h"

class CUpgradeDlg;

// The built-in addresses: paths on the configured download host.
CString VersionQueryUrl();
CString SetupDownloadUrl();

// The port a URL names after its host ("http://host:8080/..."), else its scheme's own (80 or 443).
int PortOfUrl(const CString& url);
// The version query to a URL: GET with the form content type and gzip as the only encoding accepted, on a time-out.
HttpRequestHeader MakeVersionQuery(const CString& url);
// Reads a version reply document: root/url and root/description percent-decoded, root/forceupgrade as it stands.
// Returns root/version without surrounding blanks, or the empty text when the body is no such document or lacks an
// element (the fields read before that keep their new values).
std::wstring ParseVersionReply(const std::string& body, std::string& url, std::string& description,
                               std::string& forceupgrade);
// True when serverVersion names a newer version than localVersion, field by field over four comma-separated fields;
// a text with too few fields to decide is not newer.
bool IsNewerClientVersion(const std::wstring& serverVersion, const std::wstring& localVersion = kVorbelVersionText);
// A forced update is marked by exactly "Y" or "y".
bool IsForcedUpgrade(const std::wstring& forceupgrade);

class CUpgradeMngr : public FCHttpRequestManager {
public:
    static CUpgradeMngr* GetInstance();
    // The end of the program: the version query (and whatever else the manager runs) ends and the manager goes,
    // while what its transfers use still exists. A later GetInstance makes a new one.
    static void EndInstance();

    // Sends the version query in the background and returns 1 at once.
    int RequestVersionInfo();
    // The address the query goes to: the override when "stage.ini" gave one, else the built-in address.
    CString QueryUrl() const;
    // The body of the last complete answer to the version query (empty until one came).
    const std::string& LastVersionAnswer() const { return m_strReplyBody; }

    std::string GetUrl() const { return m_strUrl; }
    std::string GetDescription() const { return m_strDescription; }
    std::string GetForceUpgrade() const { return m_strForceUpgrade; }
    // Parses the stored reply body into url, description and forceupgrade; returns the version (wide).
    std::wstring ParseVersionReply();
    // Whether the stored reply names a newer version than the client's own; keeps the version for the package check.
    bool CompareClientVersion();
    // Runs the update dialog on the stored reply and, after a verified and staged download, hands over to it.
    void LaunchUpgrade();

    // After the dialog ended with IDOK and a staged package: swaps the staged folder in for the install folder,
    // starts the new program with "/Upgrade" and ends this client. False (and nothing started) when the swap fails;
    // the dialog's failure text then says why.
    static bool StartStagedUpgrade(CUpgradeDlg& dlg);
    // Run by the new program started with "/Upgrade" once the old one has ended: removes the replaced version.
    static void RemoveReplacedVersion();
    // After a failed or cancelled update the program carries on whole: the tray icon an update hid comes back as it
    // was, and the main window comes back with a notice saying what happened.
    static void ReportUpgradeFailure(const CUpgradeDlg& dlg);

    // How a staged program is started; tests replace it to start nothing. Returns whether the program started.
    static bool (*s_startProgram)(const std::wstring& program, const std::vector<std::wstring>& arguments);

    CString m_strQueryUrlOverride;  // from "stage.ini" [VER] url; empty by default

protected:
    void OnRequestFinished(FCHttpRequest& request) override;
    void OnVersionReply(FCHttpRequest& request);

private:
    CUpgradeMngr() = default;

    std::string m_strReplyBody;
    std::string m_strUrl;
    std::string m_strDescription;
    std::string m_strForceUpgrade;
    std::wstring m_strVersion;  // the version the stored reply names, as compared; the package must name the same
};
