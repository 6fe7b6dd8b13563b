// The message list every engine component writes to instead of throwing:
// info, warning and error entries with file, position and object.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "model/base/qorTypes.h"

namespace qor {

enum class TMsgType : std::uint8_t { mt_Inf, mt_Wrn, mt_Err };

class TMsgData : public TObject {
 public:
  std::string Msg;
  TMsgType MsgType = TMsgType::mt_Inf;
  std::string FileName;
  std::int32_t PosX = 0;
  std::int32_t PosY = 0;
  TObject* Obj = nullptr;  // not owned

  void Assign(const TMsgData& source) { *this = source; }
  std::string ClassName() const override { return "TMsgData"; }
  // The column as the parser announced it ("Pos:"), one more than PosX.
  std::int32_t Column() const { return PosX + 1; }
  // The place in the form the parser's own message gives it:
  // "<file> Line:<line> Pos:<column>".
  std::string Place() const {
    return FileName + " Line:" + std::to_string(PosY) + " Pos:" + std::to_string(Column());
  }
};

class TMsgManager : public TObject {
 public:
  using TMessages = std::vector<std::unique_ptr<TMsgData>>;

  const TMessages& Messages() const { return fMessages; }

  void Clear() { fMessages.clear(); }
  TMsgData& AddMsg(const std::string& aMsg, TMsgType aMsgType, TObject* aObj = nullptr);
  TMsgData& AddScriptMsg(const std::string& aMsg, const std::string& aFileName, std::int32_t aPosX,
                         std::int32_t aPosY, TMsgType aMsgType);
  TMsgData& AddObjMsg(const std::string& aMsg, TObject* aObj, std::int32_t aPosX, std::int32_t aPosY,
                      TMsgType aMsgType);
  // Appends copies of every message of aMsgMngr (nothing when null).
  void CopyFrom(const TMsgManager* aMsgMngr);

  bool IsErr() const { return Has(TMsgType::mt_Err); }
  bool IsWrn() const { return Has(TMsgType::mt_Wrn); }
  bool IsInf() const { return Has(TMsgType::mt_Inf); }
  bool IsMsg() const { return !fMessages.empty(); }
  int MsgCount() const { return CountMask(7); }
  int ErrCount() const { return CountMask(4); }
  int WrnCount() const { return CountMask(2); }
  int InfCount() const { return CountMask(1); }

  std::string ClassName() const override { return "TMsgManager"; }

 private:
  bool Has(TMsgType t) const;
  int CountMask(unsigned mask) const;
  TMessages fMessages;
};

}  // namespace qor
