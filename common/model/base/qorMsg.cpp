// Default sinks of the user-interface routines.
#include "model/base/qorMsg.h"

#include <iostream>
#include <mutex>

namespace qor {

namespace {
std::mutex gMsgMutex;
TShowMsgSink gShowMsg;
std::function<void()> gProcessMessages;
// The sink of the innermost TThreadMsgCapture of this thread, if any.
thread_local const TShowMsgSink* tCaptureSink = nullptr;
}  // namespace

// The former sink is saved before the body puts this one in its place, so captures nest; they must
// end in the reverse order of their making, on the thread that made them.
TThreadMsgCapture::TThreadMsgCapture(TShowMsgSink aSink) : fSink(std::move(aSink)), fOuter(tCaptureSink) {
  tCaptureSink = &fSink;
}

TThreadMsgCapture::~TThreadMsgCapture() { tCaptureSink = fOuter; }

void ShowMsg(const std::string& aText) {
  if (tCaptureSink) {
    // An empty capture sink swallows the text.
    if (*tCaptureSink) (*tCaptureSink)(aText);
    return;
  }
  TShowMsgSink sink;
  {
    std::lock_guard lock(gMsgMutex);
    // Copied under the lock and called after it, so a sink may itself call ShowMsg or
    // SetShowMsgSink without a deadlock.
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
  if (tCaptureSink) return;
  if (gProcessMessages) gProcessMessages();
}

void SetAppProcessMessagesHook(std::function<void()> hook) { gProcessMessages = std::move(hook); }

}  // namespace qor
