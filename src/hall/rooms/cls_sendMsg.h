// The fishing game's two requests, sent to the hall server for a running game.
#pragma once

#include <cstdint>
#include <string>

class cls_sendMsg {
public:
    // 19/11/1 with the flag.
    void SendStartFish(uint8_t flag);
    // 19/11/2 with the text number, n and the 2n pair bytes joined by the character 0.
    void SendGetFishResult(const std::string& text);
};

// The hall's one object, made on first use.
cls_sendMsg& SendMsgObject();
