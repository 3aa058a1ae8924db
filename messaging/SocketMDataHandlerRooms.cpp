// The incoming room and member lines: "J" and "K" (a member's state in a one-to-one and a group room), "N" (a room
// notice), "E" (a member left), "I" (members invited), "B" (a group room with its members) and "L" (a title).
#include "messaging/EngineMessages.h"
#include "messaging/SocketMDataHandler.h"
#include "platform/windows/WinUser.h"

namespace {

// Part 0 and part 1 of a "stamp_member" field.
void SplitStamp(const std::wstring& field, std::wstring& stamp, std::wstring& member) {
    std::vector<std::wstring> parts;
    CSocketParsingUtil::Split(parts, field, L"_");
    stamp = CSocketParsingUtil::Field(parts, 0);
    member = CSocketParsingUtil::Field(parts, 1);
}

// "name,number" pieces of a member list: a field holds one member's name and, after a ",", the next one's number.
void SplitPair(const std::wstring& field, std::wstring& name, std::wstring& nextNumber) {
    std::vector<std::wstring> parts;
    CSocketParsingUtil::Split(parts, field, L",");
    name = CSocketParsingUtil::Field(parts, 0);
    nextNumber = CSocketParsingUtil::Field(parts, 1);
}

}  // namespace

void CSocketMDataHandler::OnLineJ(const std::vector<std::wstring>& fields) {
    tagLineJ line;
    line.memberId = Field(fields, 1);
    line.markedA = Field(fields, 2) == L"A";
    const std::size_t kindField = line.markedA ? 3 : 2;
    line.kind = MapLineKind(Field(fields, kindField));
    line.roomId = Field(fields, kindField + 1);
    m_notifier.NotifyLineJ(line);
}

void CSocketMDataHandler::OnLineK(const std::vector<std::wstring>& fields) {
    tagLineK line;
    line.roomId = Field(fields, 1);
    SplitStamp(Field(fields, 2), line.stamp, line.memberId);
    line.markedA = Field(fields, 3) == L"A";
    line.kind = MapLineKind(Field(fields, line.markedA ? 4 : 3));
    m_notifier.NotifyLineK(line);
}

void CSocketMDataHandler::OnLineN(const std::vector<std::wstring>& fields) {
    tagLineN line;
    line.roomId = Field(fields, 1);
    line.text = Field(fields, 3);
    line.hasExtra = Field(fields, 2) == L"E" ? 1 : 0;
    if (line.hasExtra)
        line.extra = Field(fields, 4);
    m_notifier.NotifyLineN(line);
}

void CSocketMDataHandler::OnMemberExitLine(const std::vector<std::wstring>& fields) {
    tagMemberExit line;
    line.roomId = Field(fields, 1);
    SplitStamp(Field(fields, 2), line.stamp, line.memberId);
    m_notifier.NotifyMemberExited(line);
}

void CSocketMDataHandler::OnMemberInviteLine(const std::vector<std::wstring>& fields) {
    if (fields.size() < 4)
        return;
    tagMemberInvite line;
    line.roomId = Field(fields, 1);
    SplitStamp(Field(fields, 2), line.stamp, line.inviterNumber);
    std::wstring number;
    SplitPair(Field(fields, 3), line.inviterName, number);
    // The pairs live here until the message has been handled.
    std::vector<NameNumberPair> pairs(fields.size() - 4);
    for (std::size_t k = 0; k < pairs.size(); ++k) {
        std::wstring name, next;
        SplitPair(fields[4 + k], name, next);
        pairs[k] = NameNumberPair{name, number};
        number = next;
    }
    for (NameNumberPair& pair : pairs)
        line.members.push_back(&pair);
    m_notifier.NotifyMemberJoined(line);
}

void CSocketMDataHandler::OnLineB(const std::vector<std::wstring>& fields) {
    if (fields.size() < 4)
        return;
    tagLineB line;
    line.roomId = Field(fields, 1);
    SplitStamp(Field(fields, 2), line.stamp, line.firstNumber);
    std::wstring number;
    SplitPair(Field(fields, 3), line.firstName, number);
    line.members.push_back(NameNumberPair{line.firstName, line.firstNumber});
    for (std::size_t i = 4; i < fields.size(); ++i) {
        std::wstring name, next;
        SplitPair(fields[i], name, next);
        line.members.push_back(NameNumberPair{name, number});
        number = next;
    }
    SendMessageW(m_notifier.mainViewWnd, UWM_LINE_B_RECEIVED, reinterpret_cast<WPARAM>(&line), 0);
}

void CSocketMDataHandler::OnLineL(const std::vector<std::wstring>& fields) {
    tagLineL line;
    line.roomId = Field(fields, 1);
    SplitStamp(Field(fields, 2), line.stamp, line.memberId);
    // The line was split on ":", so a title is cut at its first colon.
    line.title = Field(fields, 3);
    SendMessageW(m_notifier.mainViewWnd, UWM_LINE_L_RECEIVED, reinterpret_cast<WPARAM>(&line), 0);
}
