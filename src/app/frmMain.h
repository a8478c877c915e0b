// The main window's own life: load (caption and window procedure), resize
// (pointer scale, rounded outline, size-changed mark) and close requests
// (refused until shutdown), and its network-event receiver.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace frmMainForm {

void Form_Load();
void Form_Resize();
void Form_Unload(int16_t& Cancel);

// The network object's events, by command.
void MsgRecvEx_ReceiveMessage(int16_t cmdGameType, int16_t cmdBType, int16_t cmdSType, int32_t orderNum,
                              std::vector<std::string>& Msg);
void MsgRecvEx_ReceiveMessageEx(int16_t cmdGameType, int16_t cmdBType, int16_t cmdSType, int32_t msgindex,
                                std::vector<uint8_t>& Msg);

}  // namespace frmMainForm

// Makes frmMain raise the handlers above once it loads.
void InstallMainFormEvents();
// Points the network object's events at the main window (MsgRecvEx).
void ConnectMsgRecvEx();
