// Default sinks of the user-interface routines.
#include "qorMsg.h"

#include <iostream>
#include <mutex>

namespace qor {

namespace {
std::mutex gMsgMutex;
TShowMsgSink gShowMsg;
std::function<void()> gProcessMessages;
}  // namespace

void ShowMsg(const std::string& aText) {
  TShowMsgSink sink;
  {
    std::lock_guard lock(gMsgMutex);
    sink = gShowMsg;
  }
  if (sink)
    sink(aText);
  else
    std::cerr << aText << std::endl;
}

void SetShowMsgSink(TShowMsgSink sink) {
  std::lock_guard lock(gMsgMutex);
  gShowMsg = std::move(sink);
}

void AppProcessMessages() {
  if (gProcessMessages) gProcessMessages();
}

void SetAppProcessMessagesHook(std::function<void()> hook) { gProcessMessages = std::move(hook); }

}  // namespace qor
