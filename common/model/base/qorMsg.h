// The two routines through which the engine touches a user interface: the
// fallback error output and the "let the window breathe" hook. Both are
// replaceable; the defaults suit batch runs and tests.
#pragma once

#include <functional>
#include <string>

namespace qor {

// Shows an error text when a component has no error handler. Must never
// block; the default writes the text to standard error.
void ShowMsg(const std::string& aText);
using TShowMsgSink = std::function<void(const std::string&)>;
// Replaces the sink; an empty function restores the default.
void SetShowMsgSink(TShowMsgSink sink);
// While it lives, ShowMsg hands the texts given on the constructing thread
// to aSink, and AppProcessMessages does nothing there: a side read on a
// thread of its own keeps them for the calling thread to hand on in order.
class TThreadMsgCapture {
 public:
  explicit TThreadMsgCapture(TShowMsgSink aSink);
  ~TThreadMsgCapture();
  TThreadMsgCapture(const TThreadMsgCapture&) = delete;
  TThreadMsgCapture& operator=(const TThreadMsgCapture&) = delete;

 private:
  TShowMsgSink fSink;
  const TShowMsgSink* fOuter;
};

// Lets the user interface process pending events inside long loops; a no-op
// until the application installs its own.
void AppProcessMessages();
void SetAppProcessMessagesHook(std::function<void()> hook);

}  // namespace qor
