// The larger demo set (--demo) with its media and the seeding of an account with many friends and rooms (control command SEED),
// for people trying the client and for benchmarks.
#pragma once

#include <string>

namespace devserver {

class AccountStore;
class FileServer;
class SocialStore;

// Gives the first demo account (01012345678) many friends in Korean, Latin, digit and other names (some hidden,
// blocked or favourite), more rooms, and messages that reach it at its first login after its room list. Does
// nothing when the set is there already.
void AddDemoWorld(AccountStore& accounts, SocialStore& social);

// Gives the demo rooms of the first demo account pictures, files, a voice message and a video: stored in the message
// store under the keys their senders' clients would make, and sent to it like the set's other waiting messages. Does
// nothing for media that is stored already. Runs after AddDemoWorld.
void AddDemoMedia(FileServer& files, AccountStore& accounts, SocialStore& social);

// Makes (or replaces) the account with the password, gives it `friends` friends (accounts of their own, friends both
// ways, in its phone book) and `rooms` group rooms with two of them each. Ids of the friends: "+8219", the last four
// digits of the user id and the friend's number in six digits; rooms: the user id followed by "-r" and the number.
void SeedAccount(AccountStore& accounts, SocialStore& social, const std::string& user, const std::string& password,
                 int friends, int rooms);

}  // namespace devserver
