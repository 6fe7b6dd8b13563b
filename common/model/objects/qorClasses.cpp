// The update-script statement list: adding statements with their
// terminators, captions, loading script files.
#include "model/objects/qorClasses.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

#include "model/base/qorCodec.h"
#include "model/kinds/qorComp_Tbl.h"
#include "model/base/qorMsg.h"

namespace qor {

namespace {

// The suffix Caption() puts after a name. A kind not listed, odbUnknown among them, gives an empty
// text, so the caption is then the bare name.
const char* OperationSuffix(TDbOperation op) {
  switch (op) {
    case TDbOperation::odbCreate: return ": create";
    case TDbOperation::odbAlter: return ": alter";
    case TDbOperation::odbDrop: return ": drop";
    case TDbOperation::odbEmpty: return ": empty body";
    case TDbOperation::odbRestore: return ": restore body";
    case TDbOperation::odbEmptyCreate: return ": create empty";
    case TDbOperation::odbEmptyDrop: return ": empty before drop";
    case TDbOperation::odbDescription: return ": description";
    case TDbOperation::odbInsert: return ": insert";
    case TDbOperation::odbUpdate: return ": update";
    case TDbOperation::odbDelete: return ": delete";
    default: return "";
  }
}

// The statement types that change the database make a list an update script.
const TStatTypeSet kUpdateTypes{TStatType::stStatement, TStatType::stProcedure, TStatType::stTrigger,
                                TStatType::stDescription, TStatType::stInsert,    TStatType::stUpdate,
                                TStatType::stDelete,      TStatType::stPackage,   TStatType::stExecuteBlock};

}  // namespace

// Builds the caption from the packed texts at each call; nothing is kept. A column QTY of ORDERS
// with odbUpdate reads "ORDERS (QTY): alter", with odbDrop "ORDERS (QTY): drop"; a table ORDERS
// with odbCreate reads "ORDERS: create".
std::string TStatement::Caption() const {
  // One read of a block set aside.
  std::string copy;
  // The views that text() gives point into this block, which may be copy itself, so copy has to
  // stay in scope until the caption is built.
  const char* block = Block(copy);
  auto text = [block](std::size_t aIndex) { return TPackedBlock::Text(block, kTextCount, aIndex); };
  std::string caption;
  // A column's statement is named by its table; a dropped or added column
  // says so, not "alter".
  if (ObjType == TDbObject::dboField)
    caption = std::string(text(kOwnName)) + " (" + std::string(text(kObjName)) + ")" +
              (Operation == TDbOperation::odbDrop || Operation == TDbOperation::odbCreate ? OperationSuffix(Operation)
                                                                                          : ": alter");
  else
    caption = std::string(text(kObjName)) + OperationSuffix(Operation);
  // Only a statement with neither an object name nor a suffix falls back to its first line of
  // text; a column's caption is never empty because of its parentheses.
  if (const TTextLines lines(text(kText), TPackedBlock::Count(block)); caption.empty() && !lines.empty())
    caption = lines.front();
  return caption;
}

// Two 16-byte steps of the object arena.
static_assert(sizeof(TStatement) <= 32);

// The pointer leads either into fTexts or into aCopy, so it holds until the texts are set again or
// aCopy changes or goes. A block is set aside only by SetTexts when there is a list, so fSQLExec
// is not null on the second path.
const char* TStatement::Block(std::string& aCopy) const {
  if (!fTexts.IsSetAside()) return fTexts.Block();
  aCopy = fSQLExec->TextSpill().Read(fTexts.Place());
  return aCopy.data();
}

// Returns a string of its own, since a view could point into the local copy.
std::string TStatement::TextOf(std::size_t aIndex) const {
  std::string copy;
  return std::string(TPackedBlock::Text(Block(copy), kTextCount, aIndex));
}

TTextLines TStatement::Text() const {
  if (!fTexts.IsSetAside()) return {fTexts.Get(kText), fTexts.Count()};
  // The block read back is shared with the returned lines, which keeps their views valid after
  // this method has ended.
  auto block = std::make_shared<const std::string>(fSQLExec->TextSpill().Read(fTexts.Place()));
  return TTextLines::Owning(block, TPackedBlock::Text(block->data(), kTextCount, kText),
                            TPackedBlock::Count(block->data()));
}

// The texts share one block, so changing one writes them all anew: the others are taken as views
// of the old block, and copy must live until SetTexts has packed them.
void TStatement::SetOne(std::size_t aIndex, std::string_view aValue) {
  std::string copy;
  const char* block = Block(copy);
  std::array<std::string_view, kTextCount> texts;
  TPackedBlock::Texts(block, kTextCount, texts.data());
  texts[aIndex] = aValue;
  SetTexts(texts, TPackedBlock::Count(block));
}

void TStatement::SetTextOfLines(std::string_view aText, std::uint32_t aLineCount) {
  std::string copy;
  std::array<std::string_view, kTextCount> texts;
  TPackedBlock::Texts(Block(copy), kTextCount, texts.data());
  texts[kText] = aText;
  SetTexts(texts, aLineCount);
}

void TStatement::SetTexts(const std::array<std::string_view, kTextCount>& aTexts, std::uint32_t aLineCount) {
  // The texts may lie in the old block, which goes once the new one is made.
  // A block set aside again is written anew: its old bytes stay unread.
  fTexts.SetAll(aTexts, aLineCount);
  // A statement without a list keeps its block in memory, as there is no file to put it in.
  if (!fSQLExec) return;
  // Keep gives a place only when it took the bytes; otherwise the block stays in memory.
  if (const std::optional<std::uint64_t> at = fSQLExec->TextSpill().Keep(fTexts.Bytes())) fTexts.SetAside(*at);
}

// The lines are counted on the text as given, before its closing CR LF is taken off.
void TStatement::SetText(std::string_view aText) { SetTextOfLines(WithoutClosingCrLf(aText), CrLfLineCount(aText)); }

void TStatement::SetLines(const std::vector<std::string>& aLines) {
  // The lines as given, an empty last one too.
  SetTextOfLines(JoinLines(aLines), static_cast<std::uint32_t>(aLines.size()));
}

TCustomSQLExec::TCustomSQLExec() : fMsgMngr(std::make_unique<TMsgManager>()) {}

// Frees the statements while the list's other members still stand. Left to the members' own
// destruction, fTextSpill, declared last, would go before them.
TCustomSQLExec::~TCustomSQLExec() { StatSeq.clear(); }

int TCustomSQLExec::IndexOf(const TStatement* st) const {
  for (std::size_t i = 0; i < StatSeq.size(); ++i)
    if (StatSeq[i].get() == st) return static_cast<int>(i);
  return -1;
}

void TCustomSQLExec::SelectAll(bool aSelect) {
  for (auto& st : StatSeq) st->Select = aSelect;
}

void TCustomSQLExec::DoLogNextLine(const std::string& aText) {
  if (OnLogNextLine) OnLogNextLine(this, aText);
}

void TCustomSQLExec::DoProgressUpdate(int Value, int MaxValue) {
  if (OnProgressUpdate) OnProgressUpdate(this, Value, MaxValue);
}

// The error is counted whether a handler takes the message or ShowMsg shows it.
void TCustomSQLExec::DoErrorMessage(const std::string& aText) {
  if (OnErrorMessage)
    OnErrorMessage(this, aText);
  else
    ShowMsg(aText);
  ++fErrors;
}

void TCustomSQLExec::DoStatementAdd(TStatement* st, bool& Accept) {
  if (OnStatementAdd) OnStatementAdd(st, Accept);
}

void TCustomSQLExec::DoBeforeStatementExecute(int index) {
  if (OnBeforeStatementExecute) OnBeforeStatementExecute(this, index);
}

void TCustomSQLExec::DoAfterStatementExecute(int index) {
  if (OnAfterStatementExecute) OnAfterStatementExecute(this, index);
}

std::unique_ptr<TStatement> TCustomSQLExec::DoStatementCreate() {
  std::unique_ptr<TStatement> st;
  if (OnStatementCreate) OnStatementCreate(this, st);
  // No handler, or one that supplied nothing: a plain statement is made, so Add can rely on having
  // one.
  if (!st) st = std::make_unique<TStatement>(this);
  return st;
}

// Makes the statement, fills it, asks DoStatementAdd and only then files it. A vetoed statement is
// freed here and touches neither Line nor the update mark.
TStatement* TCustomSQLExec::Add(const std::string& aText, TStatType aTyp, const std::string& aObjName,
                                TDbObject aObjType, TDbOperation aOperation, const std::string& aOwnName,
                                const std::string& aTerm) {
  if (aText.empty() && aTyp != TStatType::stComment) return nullptr;
  std::unique_ptr<TStatement> st = DoStatementCreate();
  // A comment keeps aTerm even when it is empty; any other statement without one gets the
  // terminator of the dialect.
  const std::string term =
      !aTerm.empty() || aTyp == TStatType::stComment ? aTerm : StatementTerminator(DatabaseType());
  const std::uint32_t lines = CrLfLineCount(aText);
  // The texts stand in the order of the enum in TStatement: text, object name, owner name,
  // description, error message, terminator.
  st->SetTexts({WithoutClosingCrLf(aText), aObjName, aOwnName, {}, {}, term}, lines);
  st->Typ = aTyp;
  st->ObjType = aObjType;
  st->Operation = aOperation;
  bool accept = true;
  DoStatementAdd(st.get(), accept);
  if (!accept) return nullptr;
  // One line more than the text has: a statement of 3 lines moves Line on by 4.
  Line += static_cast<std::int32_t>(lines) + 1;
  if (kUpdateTypes.Contains(aTyp)) fIsUpdate = true;
  StatSeq.push_back(std::move(st));
  return StatSeq.back().get();
}

void TCustomSQLExec::Clear() {
  StatSeq.clear();
  // The statements go first, since those set aside hold places in this file.
  fTextSpill.Clear();
  fDataLosses.clear();
  fRowRisks.clear();
  fRightsLosses.clear();
  Line = 0;
  fIsUpdate = false;
}

void TCustomSQLExec::Delete(int index) {
  // An index out of range throws here, before any mark or statement is touched.
  const TStatement* gone = StatSeq.at(static_cast<std::size_t>(index)).get();
  // The marks hold plain pointers to statements, so they are taken out before the statement is
  // freed.
  std::erase_if(fDataLosses, [gone](const TDataLoss& aLoss) { return aLoss.Statement == gone; });
  std::erase_if(fRowRisks, [gone](const TDataLoss& aRisk) { return aRisk.Statement == gone; });
  std::erase_if(fRightsLosses, [gone](const TDataLoss& aLoss) { return aLoss.Statement == gone; });
  StatSeq.erase(StatSeq.begin() + index);
}

// The marks of the old statement pass to the new one, so a replaced statement is still reported as
// losing data, risking rows or taking rights. This must come before the slot is assigned, which
// frees the old one.
void TCustomSQLExec::SetStatement(int ix, std::unique_ptr<TStatement> aStatement) {
  std::unique_ptr<TStatement>& slot = StatSeq.at(static_cast<std::size_t>(ix));
  for (std::vector<TDataLoss>* marks : {&fDataLosses, &fRowRisks, &fRightsLosses}) {
    for (TDataLoss& loss : *marks)
      if (loss.Statement == slot.get()) loss.Statement = aStatement.get();
    // With a null replacement the marks just moved lead nowhere and are dropped.
    std::erase_if(*marks, [](const TDataLoss& aLoss) { return aLoss.Statement == nullptr; });
  }
  slot = std::move(aStatement);
}

// Null is accepted so that the result of Add, null for an empty or vetoed statement, can be passed
// straight in.
void TCustomSQLExec::MarkDataLoss(TStatement* aStatement, std::string aWhat) {
  if (aStatement) fDataLosses.push_back({aStatement, std::move(aWhat)});
}

void TCustomSQLExec::MarkRowRisk(TStatement* aStatement, std::string aWhat) {
  if (aStatement) fRowRisks.push_back({aStatement, std::move(aWhat)});
}

void TCustomSQLExec::MarkRightsLoss(TStatement* aStatement, std::string aWhat) {
  if (aStatement) fRightsLosses.push_back({aStatement, std::move(aWhat)});
}

void TCustomSQLExec::MarkRowRiskFrom(int aFirst, std::string aWhat, std::string_view aText) {
  const std::string wanted = UpperCase(aText);
  // A negative aFirst starts at the first statement; when none matches, nothing is marked.
  for (int i = std::max(aFirst, 0); i < StatementsCount(); ++i) {
    TStatement* st = GetStatement(i);
    if (st->Typ == TStatType::stComment) continue;
    if (!wanted.empty()) {
      std::string text;
      // The line feed keeps the end of one line from running into the next, so a wanted text
      // without a line feed matches within a single line only.
      for (const std::string_view line : st->Text()) (text += UpperCase(line)) += '\n';
      if (text.find(wanted) == std::string::npos) continue;
    }
    MarkRowRisk(st, std::move(aWhat));
    return;
  }
}

void TCustomSQLExec::LoadFromFile(const std::string& aFileName) {
  // A handler takes the place of reading the disk: the name is not checked against the file
  // system.
  if (OnLoadScript) {
    fScriptFileName = aFileName;
    std::vector<std::string> list;
    bool loaded = false;
    OnLoadScript(this, aFileName, list, loaded);
    LoadScript(list);
    return;
  }
  // Cleared first, so that a failed load leaves no file name behind.
  fScriptFileName.clear();
  struct stat sb {};
  // A directory is turned away here because some platforms let a stream open one.
  if (::stat(aFileName.c_str(), &sb) != 0 || S_ISDIR(sb.st_mode)) {
    DoErrorMessage("File not found: " + aFileName);
    return;
  }
  // Binary mode hands over each CR LF unchanged for SplitCrLfLines to cut at.
  std::ifstream in(aFileName, std::ios::binary);
  if (!in) {
    DoErrorMessage("File not found: " + aFileName);
    return;
  }
  fScriptFileName = aFileName;
  LoadFromStream(&in);
}

// The whole stream is read and decoded before it is cut into lines. A null stream still calls
// LoadScript, with no lines.
void TCustomSQLExec::LoadFromStream(std::istream* aStream) {
  std::vector<std::string> lines;
  if (aStream) {
    std::ostringstream ss;
    ss << aStream->rdbuf();
    lines = SplitCrLfLines(DecodeText(ss.str()));
  }
  LoadScript(lines);
}

}  // namespace qor

namespace qor {

void TCustomSQLExec::AddDescription(TDbObj* dbObj) {
  if (!dbObj) return;
  // A column or parameter names its table, view or routine as the owner.
  std::string ownName;
  if (dbObj->ObjType() == TDbObject::dboField || dbObj->ObjType() == TDbObject::dboParam) {
    // An owner of another kind, such as a domain, leaves ownName empty.
    if (auto* fld = ObjAs<TFldData>(dbObj); fld && !fld->OwnName.empty() && fld->OwnObj) {
      TDbObject ownerKind = fld->OwnObj->ObjType();
      if (ownerKind == TDbObject::dboTable || ownerKind == TDbObject::dboView ||
          ownerKind == TDbObject::dboProcedure)
        ownName = fld->OwnName;
    }
  }
  // An empty DescriptionDef adds nothing. The raw description is set after Add, so the add event
  // does not see it yet.
  if (TStatement* st = Add(dbObj->DescriptionDef(), TStatType::stDescription, dbObj->ObjName(), dbObj->ObjType(),
                           TDbOperation::odbDescription, ownName))
    st->SetDescription(dbObj->Description());
}

}  // namespace qor
