// The kind steps, the readers' helpers and the parse phase of the live
// extractors that read system catalogs.
#include "extract/qorCatalogDBExtract.h"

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

void TCatalogDBExtract::SetTypeByName(TFldData& aFld, const std::string& aName,
                                      std::span<const std::pair<std::string_view, TDBFieldType>> aTypes) {
  aFld.FieldType = TDBFieldType::iftUnknown;
  for (const auto& [typeName, type] : aTypes)
    if (aName == typeName) aFld.FieldType = type;
  if (aFld.FieldType != TDBFieldType::iftUnknown) return;
  TObjs* objs = Model() ? Model()->AsObjs() : nullptr;
  if (objs && objs->GetDomain(aName)) {
    aFld.FieldType = TDBFieldType::iftDomain;
    aFld.DomainName = aName;
  } else {
    UnknownType(aName);
  }
}

}  // namespace qor
