// A scripted sticker web host for one test: the manager's web requests go to it (through "stage.ini") for as long
// as it lives, and each is answered with the reply the test has set.
#pragma once

#include <filesystem>
#include <mutex>
#include <string>

#include "core/ServiceHosts.h"
#include "core/TextConversions.h"
#include "tests/support/FileBytes.h"
#include "tests/support/ScriptedHttpServer.h"

class StickerWebHost {
public:
    explicit StickerWebHost(const std::filesystem::path& folder)
        : m_server([this](const vorbel_test::HttpExchange&) {
              std::lock_guard<std::mutex> lock(m_lock);
              return vorbel_test::HttpReply{m_reply, false};
          }) {
        const std::filesystem::path stage = folder / "stage.ini";
        vorbel_test::WriteAll(stage, "[HOST]\nstickerweb=" + m_server.BaseUrl() + "\n");
        LoadServiceHosts(Utf8ToWide(stage.string()).c_str());
    }
    ~StickerWebHost() { LoadServiceHosts(L""); }

    // The whole answer to the next requests (see ScriptedHttpServer::Response).
    void SetReply(std::string reply) {
        std::lock_guard<std::mutex> lock(m_lock);
        m_reply = std::move(reply);
    }
    vorbel_test::ScriptedHttpServer& Server() { return m_server; }

private:
    std::mutex m_lock;
    std::string m_reply = vorbel_test::ScriptedHttpServer::Response(404, "");
    vorbel_test::ScriptedHttpServer m_server;
};
