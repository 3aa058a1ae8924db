// The end of a session's I/O thread, shared by the messaging and the file-transfer sessions.
#pragma once

#include <boost/thread.hpp>

#include <memory>

// Ends the thread after its I/O context was stopped: joined from any other thread; from the I/O thread itself (a
// session closed inside one of its handlers) joining would wait forever, so it is left to end on its own. Returns
// false when it was left; the thread is released either way.
inline bool EndIoThread(std::shared_ptr<boost::thread>& thread) {
    bool joined = true;
    if (thread && thread->joinable()) {
        if (thread->get_id() != boost::this_thread::get_id()) {
            thread->join();
        } else {
            thread->detach();
            joined = false;
        }
    }
    thread.reset();
    return joined;
}
