// Files of chat messages as the service sees them: the key form a client gives a chat file, which user made a key,
// the file keys a picture, file, voice, video or map message names, and the generated media (content and message
// body) that the control interface and the demo rooms send on a user's behalf.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace devserver {

class FileServer;

// The file key a client of the user makes at the clock text: "<clock>_<checksum>@<country>", the checksum the sum of
// four 28-bit pieces of the MD5 of "<user>_<clock>".
std::string MakeChatFileKey(const std::string& user, const std::string& clock, const std::string& country = "KR");
// Whether the key, after an optional "T_" (a picture's thumbnail), has that form: digits, "_", digits, "@" and a
// country of letters.
bool IsChatFileKey(const std::string& key);
// Whether a client of the user made the key (a thumbnail's "T_" aside).
bool IsKeyOfUser(const std::string& key, const std::string& user);

// The file keys a message's content ("<letter>:<body>") names: a picture's file and its "T_" thumbnail, a file's,
// a voice message's, a video's file and thumbnail, a map's picture. Empty for other letters or a body that is no
// flat JSON object.
std::vector<std::string> FileKeysOfMessage(const std::string& content);

struct MediaMessage {
    std::string key;      // the file's key in the message store
    std::string content;  // "<letter>:<body>", as a client sends it after the message header
};

// Stores generated content for a message of the letter ('I' picture, 'F' file, 'A' voice, 'V' video) under a fresh
// key of the user made from the clock (raised until no file has the key), and returns the message. A picture is a
// drawn PNG (padded with an ancillary chunk up to the byte count when that is larger) with a 140 x 140 "T_"
// thumbnail, a voice message a WAV file (8 kHz, 16 bits, mono) whose duration follows from the byte count, a video
// or a file deterministic bytes, a video with a PNG thumbnail under "T_" and its key. The file is written in pieces,
// never held whole. Nullopt for another letter, a byte count below 1 (below 46 for a voice message) or over the
// upload limit, or a write that fails.
std::optional<MediaMessage> StoreMediaMessage(FileServer& files, const std::string& user, long long clock, char letter,
                                              const std::string& name, long long bytes);

}  // namespace devserver
