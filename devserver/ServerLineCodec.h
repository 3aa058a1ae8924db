// The service's side of the line stream: cuts the client's bytes into CR LF lines, adding the line key back once
// keys are exchanged, and keys the lines it sends. Every line is keyed on its own, from key position 0, its CR LF
// included. Lines are UTF-8 text; a line over 1 MiB without its end is refused.
#pragma once

#include <string>
#include <vector>

namespace devserver {

class ServerLineCodec {
public:
    static constexpr std::size_t kMaxLine = 1024 * 1024;

    void SetKey(std::vector<int> key) { m_key = std::move(key); }
    bool IsKeyed() const { return !m_key.empty(); }

    void Feed(const char* data, std::size_t length);
    // Takes the next complete line (without its CR LF); false when none is complete or a line grew too long.
    bool NextLine(std::string& line);
    bool Overflowed() const { return m_overflowed; }
    // True when bytes of a line whose end has not arrived are held.
    bool HasPartialLine() const { return !m_current.empty(); }
    std::size_t PartialLength() const { return m_current.size(); }
    // The bytes that carry one line (given without CR LF) to the client.
    std::string Encode(const std::string& line) const;

private:
    std::vector<int> m_key;
    std::string m_raw;
    std::size_t m_rawPos = 0;
    std::string m_current;  // decoded start of the line being received
    bool m_overflowed = false;
};

}  // namespace devserver
