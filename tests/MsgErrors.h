// The error texts a message manager holds, in their order: what a test
// compares after reading a script or a catalog.
#pragma once

#include <string>
#include <vector>

#include "model/base/qorMsgMngr.h"

namespace testutil {

inline std::vector<std::string> Errors(const qor::TMsgManager* aMsgs) {
  std::vector<std::string> out;
  if (aMsgs)
    for (const auto& msg : aMsgs->Messages())
      if (msg->MsgType == qor::TMsgType::mt_Err) out.push_back(msg->Msg);
  return out;
}

}  // namespace testutil
