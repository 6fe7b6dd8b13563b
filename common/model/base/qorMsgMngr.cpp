// Message list: adding, copying and counting messages by kind.
#include "model/base/qorMsgMngr.h"

namespace qor {

// Each message is a heap object of its own, so the reference stays good while the list grows,
// until Clear or the manager's end; AddScriptMsg and AddObjMsg fill in the place through it.
TMsgData& TMsgManager::AddMsg(const std::string& aMsg, TMsgType aMsgType, TObject* aObj) {
  auto m = std::make_unique<TMsgData>();
  m->Msg = aMsg;
  m->MsgType = aMsgType;
  m->Obj = aObj;
  fMessages.push_back(std::move(m));
  return *fMessages.back();
}

TMsgData& TMsgManager::AddScriptMsg(const std::string& aMsg, const std::string& aFileName, std::int32_t aPosX,
                                    std::int32_t aPosY, TMsgType aMsgType) {
  TMsgData& m = AddMsg(aMsg, aMsgType);
  m.FileName = aFileName;
  m.PosX = aPosX;
  m.PosY = aPosY;
  return m;
}

TMsgData& TMsgManager::AddObjMsg(const std::string& aMsg, TObject* aObj, std::int32_t aPosX, std::int32_t aPosY,
                                 TMsgType aMsgType) {
  TMsgData& m = AddMsg(aMsg, aMsgType, aObj);
  m.PosX = aPosX;
  m.PosY = aPosY;
  return m;
}

void TMsgManager::CopyFrom(const TMsgManager* aMsgMngr) {
  if (!aMsgMngr || aMsgMngr == this) {
    if (aMsgMngr == this) {
      // Copying a list into itself appends each message once.
      std::size_t n = fMessages.size();
      // The bound is taken beforehand, as the list grows in the loop; an index survives the
      // vector's reallocation.
      for (std::size_t i = 0; i < n; ++i) fMessages.push_back(std::make_unique<TMsgData>(*fMessages[i]));
    }
    return;
  }
  // Obj is copied as a pointer: both lists then refer to the same object.
  for (const auto& m : aMsgMngr->fMessages) fMessages.push_back(std::make_unique<TMsgData>(*m));
}

bool TMsgManager::Has(TMsgType t) const {
  for (const auto& m : fMessages)
    if (m->MsgType == t) return true;
  return false;
}

// Bit n of the mask stands for kind n: mt_Err is 2, so its bit is 4, and 7 takes in all three.
int TMsgManager::CountMask(unsigned mask) const {
  int n = 0;
  for (const auto& m : fMessages)
    if (mask & (1u << static_cast<unsigned>(m->MsgType))) ++n;
  return n;
}

}  // namespace qor
