// Records what file transfers report, in order, as readable text ("progress 1400/3000", "completed",
// "error 6 A:N received from server"): FileEventRecorder on the transfer's I/O thread (waits with a deadline),
// FileEventWindow on the UI thread through the event window, as the program's windows receive them.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "messaging/ITCPFileSessionEventDispatcher.h"
#include "messaging/TCPFileSessionEventDispatcherWin32.h"
#include "tests/messaging/MessageRecorder.h"

namespace vorbel_test {

class FileEventRecorder : public ITCPFileSessionEventDispatcher {
public:
    void onProgress(TCPFileSession*, const TCPFileRequest&, int transferred, int size) override {
        Add("progress " + std::to_string(transferred) + "/" + std::to_string(size));
    }
    void onCompleted(TCPFileSession*, const TCPFileRequest&) override { Add("completed"); }
    void onError(TCPFileSession*, int type, int code, const std::string& message) override {
        std::lock_guard<std::mutex> guard(m_lock);
        lastCode = code;
        m_events.push_back("error " + std::to_string(type) + " " + message);
        m_changed.notify_all();
    }

    // Waits until an event that starts with prefix has come; false at the deadline.
    bool WaitFor(const std::string& prefix, int timeoutMs = 60000) {
        std::unique_lock<std::mutex> lock(m_lock);
        return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
            for (const auto& e : m_events) {
                if (e.rfind(prefix, 0) == 0)
                    return true;
            }
            return false;
        });
    }
    // Waits for the end of a transfer: completion or an error.
    bool WaitForEnd(int timeoutMs = 60000) {
        std::unique_lock<std::mutex> lock(m_lock);
        return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
            for (const auto& e : m_events) {
                if (e == "completed" || e.rfind("error", 0) == 0)
                    return true;
            }
            return false;
        });
    }
    std::vector<std::string> Events() {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_events;
    }
    // The events other than progress.
    std::vector<std::string> Outcomes() {
        std::lock_guard<std::mutex> guard(m_lock);
        std::vector<std::string> outcomes;
        for (const auto& e : m_events) {
            if (e.rfind("progress", 0) != 0)
                outcomes.push_back(e);
        }
        return outcomes;
    }
    int lastCode = 0;

private:
    void Add(const std::string& event) {
        std::lock_guard<std::mutex> guard(m_lock);
        m_events.push_back(event);
        m_changed.notify_all();
    }
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<std::string> m_events;
};

class FileEventWindow : public TCPFileSessionEventDispatcherWin32 {
public:
    void onProgressEvent(TCPFileSession* session, const std::pair<int, int>& progress) override {
        sessions.push_back(session);
        events.push_back("progress " + std::to_string(progress.first) + "/" + std::to_string(progress.second));
    }
    void onCompletedEvent(TCPFileSession* session) override {
        sessions.push_back(session);
        events.push_back("completed");
        if (onEnd)
            onEnd(session);
    }
    void onErrorEvent(TCPFileSession* session, const SessionErrorRecord& record) override {
        sessions.push_back(session);
        events.push_back("error " + std::to_string(record.type) + " " + record.message);
        if (onEnd)
            onEnd(session);
    }

    // Handles the UI thread's messages until a transfer has ended (completed or failed) or the time is up.
    bool WaitForEnd(int timeoutMs = 60000) {
        return PumpUntil([&] { return !Outcomes().empty(); }, timeoutMs);
    }
    std::vector<std::string> Outcomes() const {
        std::vector<std::string> outcomes;
        for (const auto& e : events) {
            if (e.rfind("progress", 0) != 0)
                outcomes.push_back(e);
        }
        return outcomes;
    }
    // The byte counts of the progress events.
    std::vector<int> Progress() const {
        std::vector<int> counts;
        for (const auto& e : events) {
            if (e.rfind("progress ", 0) == 0)
                counts.push_back(std::stoi(e.substr(9)));
        }
        return counts;
    }

    std::vector<std::string> events;
    std::vector<TCPFileSession*> sessions;
    // Runs in the completion or error handling, where a receiver deletes its session.
    std::function<void(TCPFileSession*)> onEnd;
};

}  // namespace vorbel_test
