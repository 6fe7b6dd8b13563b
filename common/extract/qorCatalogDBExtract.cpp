// The kind steps, the readers' helpers and the parse phase of the live
// extractors that read system catalogs.
#include "extract/qorCatalogDBExtract.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "model/base/qorMsg.h"
#include "model/base/qorUtils.h"
#include "model/objects/qorCompObj.h"
#include "parsers/base/qorSQLParser.h"

namespace qor {

TCatalogDBExtract::TCatalogDBExtract(TDatabaseType aType) { fDatabaseType = aType; }

void TCatalogDBExtract::ExtractAll() {
  ReadServerFacts();
  for (TCatalogStep& step : CatalogSteps())
    if (!RunStep({}, step.Gate, step.Readers)) return;
  ReadDependencies();
  ParseBodies();
  fProgressValue = fProgressMaxValue;
  DoProgressUpdate(fProgressValue, fProgressMaxValue);
}

void TCatalogDBExtract::ParseBodies() {
  DoLogNextLine(ParsePhaseLine());
  std::unique_ptr<TCustomSQLParser> parser = NewBodyParser();
  parser->SetObjs(Model());
  parser->OnErrorMessage = fOnErrorMessage;
  // The run's progress stays at its steps while texts are parsed.
  parser->UpdateProgress = false;
  TCustomObjs* model = Model();
  // The schema and path a text is parsed under are the object's own; the
  // model's stay as the run found them.
  const std::string schema = model->CurrentSchema, path = model->CurrentSchemaPath;
  for (TCustomObjs::TObjList* list : ParsedLists()) {
    for (int i = 0; i < list->Count(); ++i) {
      TDbObj* obj = list->Objects(i);
      if (!obj) continue;
      BeforeParse(*obj);
      parser->ParseObjTxt(obj);
      AppProcessMessages();
    }
    if (list != &model->Ctr) continue;
    // A parsed constraint may have got the name or columns its key is made
    // of: it is filed again under its new key.
    std::vector<std::unique_ptr<TDbObj>> moved;
    for (int i = list->Count() - 1; i >= 0; --i)
      if (list->Objects(i) && list->Names(i) != list->Objects(i)->ObjKeyDef()) moved.push_back(list->Extract(i));
    for (std::unique_ptr<TDbObj>& obj : moved) {
      std::string key = obj->ObjKeyDef();
      list->Add(std::move(key), std::move(obj));
    }
  }
  model->CurrentSchema = schema;
  model->CurrentSchemaPath = path;
  DoLogNextLine("Linking dependencies...");
  parser->Link_Depend();
  MsgManager()->CopyFrom(parser->MsgManager());
}

void TCatalogDBExtract::CopyConnectionFacts() {
  const TConnectionOptions& from = QORConnection()->ConnectionOptions();
  TConnectionOptions& to = Model()->ConnectionOptions();
  to.DatabaseName = from.DatabaseName;
  to.HostName = from.HostName;
  to.Port = from.Port;
  to.UserName = from.UserName;
  to.Password = from.Password;
}

void TCatalogDBExtract::OpenLines(TQORQuery& aQuery, const std::vector<std::string>& aLines) {
  aQuery.Close();
  aQuery.ClearSQL();
  for (const std::string& line : aLines) aQuery.AddSQL(line);
  aQuery.Open();
}

TQORQuery& TCatalogDBExtract::OpenLines(const std::vector<std::string>& aLines) {
  OpenLines(Query(), aLines);
  return Query();
}

TDbObj* TCatalogDBExtract::FileObj(std::unique_ptr<TDbObj> aObj, const std::string& aLogName, bool aProcessMessages) {
  // Logged before filing: filing frees an object the name masks refuse.
  LogObject(aLogName);
  TDbObj* filed = Model()->AddObj(std::move(aObj));
  if (aProcessMessages) AppProcessMessages();
  return filed;
}

bool TCatalogDBExtract::StopAfterObject() { return StopRequested(); }

std::string TCatalogDBExtract::TrimStr(TQORQuery& aQuery, std::string_view aName) { return Trim(Str(aQuery, aName)); }

std::string TCatalogDBExtract::SourceText(const std::string& aText) {
  return Trim(NormalizeLineBreaksOutsideQuotes(aText));
}

void TCatalogDBExtract::UnknownType(const std::string& aName) { DoErrorMessage("Unknown datatype: " + aName); }

bool TCatalogDBExtract::SetCatalogType(TFldData& aFld, std::string_view aName, std::span<const TCatalogType> aOwn,
                                       int aLength, int aPrecision, int aScale) {
  using T = TDBFieldType;
  using S = TCatalogSize;
  // The names Sybase ASA, IBM DB2 and Sybase ASE all read the same way: the
  // Transact-SQL names their catalogs have in common.
  static constexpr TCatalogType kShared[] = {
      {"bigint", T::iftBigInt},          {"binary", T::iftBinary, S::Length},
      {"bit", T::iftBit},                {"char", T::iftChar, S::Length},
      {"datetime", T::iftDateTime},      {"decimal", T::iftDecimal, S::PrecisionScale},
      {"float", T::iftFloat, S::PrecisionScale}, {"image", T::iftImage},
      {"int", T::iftInteger},            {"nchar", T::iftNChar, S::HalfLength},
      {"ntext", T::iftNText},            {"numeric", T::iftNumeric, S::PrecisionScale},
      {"nvarchar", T::iftNVarChar, S::HalfLength}, {"real", T::iftReal},
      {"smalldatetime", T::iftSmallDateTime}, {"smallint", T::iftSmallInt},
      {"smallmoney", T::iftSmallMoney},  {"sysname", T::iftSysName},
      {"text", T::iftText},              {"timestamp", T::iftTimeStamp},
      {"tinyint", T::iftTinyInt},        {"varbinary", T::iftVarBinary, S::Length},
      {"varchar", T::iftVarchar, S::Length},
  };
  const auto named = [aName](const TCatalogType& t) { return t.Name == aName; };
  const TCatalogType* found = nullptr;
  if (auto own = std::ranges::find_if(aOwn, named); own != aOwn.end()) {
    found = &*own;
  } else if (auto shared = std::ranges::find_if(kShared, named); shared != std::end(kShared)) {
    found = shared;
  } else {
    return false;
  }
  aFld.FieldType = found->Type;
  switch (found->Size) {
    case TCatalogSize::None: break;
    case TCatalogSize::Length: aFld.CharLength = aLength; break;
    case TCatalogSize::HalfLength: aFld.CharLength = aLength / 2; break;
    case TCatalogSize::PrecisionScale:
      aFld.Precision = aPrecision;
      aFld.Scale = aScale;
      break;
  }
  return true;
}

void TCatalogDBExtract::SetTypeByName(TFldData& aFld, const std::string& aName, std::span<const TCatalogType> aOwn,
                                      int aLength, int aPrecision, int aScale) {
  if (SetCatalogType(aFld, aName, aOwn, aLength, aPrecision, aScale)) return;
  aFld.FieldType = TDBFieldType::iftUnknown;
  TObjs* objs = Model() ? Model()->AsObjs() : nullptr;
  if (objs && objs->GetDomain(aName)) {
    aFld.FieldType = TDBFieldType::iftDomain;
    aFld.DomainName = aName;
  } else {
    UnknownType(aName);
  }
}

}  // namespace qor
