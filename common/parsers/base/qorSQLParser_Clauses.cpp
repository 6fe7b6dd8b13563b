// The clauses every dialect writes in words of its own: the foreign key
// actions and a trigger's events, read once here from each dialect's table.
#include "parsers/base/qorSQLParser.h"

namespace qor {

bool TCustomSQLParser::IsClauseWord(const TClauseWord& aWord) {
  return (aWord.Sy != syEOF && Sy == aWord.Sy) || (aWord.Text && IsWord(aWord.Text));
}

// {ON UPDATE | ON DELETE} {CASCADE | RESTRICT | NO ACTION | SET NULL | SET DEFAULT} ...
void TCustomSQLParser::ReadFKActions(TCtrData& aCtr, const TFKActionWords& aWords,
                                     const std::function<void()>& aReadSetColumns) {
  while (IsClauseWord(aWords.On)) {
    NextSym();
    if (aWords.EventIsIdent) Check(syIdent);
    const bool update = IsClauseWord(aWords.Update);
    if (!update && !IsClauseWord(aWords.Delete)) {
      ErrMsg(aWords.EventMsg);
      if (aWords.EventFault == TClauseFault::Stop) break;
      NextSym();
      if (aWords.EventFault == TClauseFault::Pass) continue;
      break;
    }
    NextSym();
    TUDAction action = TUDAction::udaNoAction;
    if (IsClauseWord(aWords.Cascade)) {
      action = TUDAction::udaCascade;
      NextSym();
    } else if (IsClauseWord(aWords.Restrict)) {
      action = aWords.RestrictAs;
      NextSym();
    } else if (aWords.NoAction && IsClauseWord(aWords.No)) {
      NextSym();
      if (!IsClauseWord(aWords.Action)) ErrMsg("Must be: ACTION");
      NextSym();
    } else if (IsClauseWord(aWords.Set)) {
      NextSym();
      if (IsClauseWord(aWords.Null)) {
        action = TUDAction::udaNull;
        NextSym();
      } else if (IsClauseWord(aWords.Default)) {
        action = TUDAction::udaDefault;
        NextSym();
      } else if (aWords.SetMsg) {
        ErrMsg(aWords.SetMsg);
        NextSym();
      }
      if (aReadSetColumns) aReadSetColumns();
    } else {
      ErrMsg(aWords.UnknownMsg);
      if (aWords.UnknownFault == TClauseFault::Stop) break;
      if (aWords.UnknownFault == TClauseFault::Pass) {
        // A NO ACTION the dialect refuses is passed over as one action.
        if (!aWords.NoAction && IsClauseWord(aWords.No)) NextSym();
        NextSym();
      }
    }
    (update ? aCtr.OnUpdate : aCtr.OnDelete) = action;
  }
}

// INSERT | UPDATE [OF columns] | DELETE | TRUNCATE, separated by the dialect's word.
std::int32_t TCustomSQLParser::ReadTriggerEvents(TInsUpdDelSet& aEvents, const TTriggerEventWords& aWords,
                                                 const std::function<void()>& aReadColumns) {
  std::int32_t code = 0;
  for (int shift = 1;; shift += 2) {
    TInsUpdDelType event = TInsUpdDelType::iudUnknown;
    std::int32_t eventCode = 0;
    if (IsClauseWord(aWords.Insert)) {
      event = TInsUpdDelType::iudInsert;
      eventCode = 1;
    } else if (IsClauseWord(aWords.Update)) {
      event = TInsUpdDelType::iudUpdate;
      eventCode = 2;
    } else if (IsClauseWord(aWords.Delete)) {
      event = TInsUpdDelType::iudDelete;
      eventCode = 3;
    } else if (IsClauseWord(aWords.Truncate)) {
      // No InterBase/Firebird code: the servers with one have no TRUNCATE trigger.
      event = TInsUpdDelType::iudTruncate;
    } else {
      if (!aWords.UnknownMsg) break;
      ErrMsg(aWords.UnknownMsg);
      if (aWords.UnknownFault != TClauseFault::Pass) break;
    }
    if (event != TInsUpdDelType::iudUnknown) {
      aEvents.Insert(event);
      code |= eventCode << shift;
    }
    NextSym();
    if ((event == TInsUpdDelType::iudUpdate || aWords.ColumnsAfterAnyEvent) && IsClauseWord(aWords.Of) &&
        aReadColumns)
      aReadColumns();
    if (IsClauseWord(aWords.Separator) || IsClauseWord(aWords.OtherSeparator))
      NextSym();
    else if (!aWords.SeparatorOptional)
      break;
  }
  return code;
}

}  // namespace qor
