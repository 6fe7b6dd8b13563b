// The InterBase/Firebird live extractor's readers of procedures with their
// parameters, of packages, of triggers and of exceptions.
#include "extract/qorIBDatabaseExtract.h"
#include "extract/qorIBDatabaseExtract_Rows.h"
#include "model/objects/qorCompObj.h"
#include "model/kinds/qorComp_Exc.h"
#include "model/kinds/qorComp_Pkg.h"
#include "model/kinds/qorComp_Prc.h"
#include "model/kinds/qorComp_Tbl.h"
#include "model/kinds/qorComp_Trg.h"
#include "model/base/qorMsg.h"
#include "model/base/qorUtils.h"

namespace qor {

// ---- procedures and packages ------------------------------------------------------------------

std::vector<std::string> TIBDBExtract::ProceduresSQL() const {
  // These pieces are joined into one statement. The null test on the flag is needed because a
  // comparison with NULL is not true, so "<> 1" alone would drop such rows.
  std::vector<std::string> sql = {" Select rdb$Procedure_Name, rdb$System_Flag, rdb$Description, ",
                                  " rdb$Procedure_Source, rdb$Procedure_BLR ", " from rdb$procedures ",
                                  " where (Rdb$System_Flag <> 1 or Rdb$System_Flag is Null) "};
  // The column exists just on servers with packages, hence the feature test. Without the
  // condition, packaged procedures would be listed as standalone ones.
  if (fFeatures.fRdbProcPackageName) sql.push_back("AND RDB$PACKAGE_NAME IS NULL");
  AddToolObjectFilter(sql, " and rdb$procedure_name not like 'RUZ$%' ");
  // ProcedureParametersSQL sorts by the same name first. ReadProcedures walks both results side by
  // side, so the two orders must stay alike.
  sql.push_back(" order by rdb$procedure_name ");
  return sql;
}

// Builds the select list from pieces that end in a comma, so the optional columns can be left out
// in the middle. The character set name comes last and has no comma, so new columns belong before
// it.
std::vector<std::string> TIBDBExtract::ProcedureParametersSQL() const {
  std::vector<std::string> sql = {"select PR.RDB$PROCEDURE_NAME KEY_NAME, P.RDB$PARAMETER_NAME,", "P.RDB$PARAMETER_TYPE,", "P.RDB$PARAMETER_NUMBER,",
                                  "P.RDB$DESCRIPTION,", "P.RDB$FIELD_SOURCE,", "F.RDB$FIELD_TYPE F_FLD_TYPE,",
                                  "F.RDB$FIELD_LENGTH F_FLD_LENGTH,", "F.RDB$CHARACTER_LENGTH F_CHR_LENGTH,",
                                  "F.RDB$FIELD_SUB_TYPE F_FLD_SUB_TYPE,", "F.RDB$SEGMENT_LENGTH F_SEGMENT_LENGTH,",
                                  "F.RDB$DEFAULT_SOURCE FLD_DEFAULT_SOURCE,"};
  if (fFeatures.fRdbFldPrecision) sql.push_back("F.RDB$FIELD_PRECISION F_FLD_PRECISION,");
  if (fFeatures.fRdbProcParamParameterMechanism) sql.push_back("P.Rdb$Parameter_Mechanism,");
  if (fFeatures.fRdbProcParamDefaultSource) sql.push_back("P.Rdb$DEFAULT_SOURCE as PROC_DEFAULT_SOURCE,");
  if (fFeatures.fRdbProcParamCollationID) sql.push_back("P.Rdb$COLLATION_ID as PROC_COLLATION_ID,");
  if (fFeatures.fRdbProcParamNullFlag) sql.push_back("P.Rdb$NULL_FLAG as PROC_NULL_FLAG,");
  sql.insert(sql.end(), {"F.RDB$FIELD_SCALE F_FLD_SCALE,", "F.RDB$Character_Set_ID,",
                         "F.RDB$Collation_ID, F.RDB$DEFAULT_SOURCE,",
                         "(Select C1.Rdb$Collation_Name from Rdb$Collations C1",
                         "where C1.Rdb$Character_Set_ID=F.Rdb$Character_Set_ID",
                         "and C1.Rdb$Collation_ID=F.Rdb$Collation_ID) Rdb$Collation_Name,"});
  // Looks up the name of the parameter's own collation, as opposed to its field's. The character
  // set is part of the key because collation ids are numbered within a character set.
  if (fFeatures.fRdbProcParamCollationID)
    sql.insert(sql.end(), {"(Select C1.Rdb$Collation_Name from Rdb$Collations C1",
                           "where C1.Rdb$Character_Set_ID=F.Rdb$Character_Set_ID",
                           "and C1.Rdb$Collation_ID=P.Rdb$Collation_ID) as Proc_Collation_Name,"});
  if (fFeatures.fRdbParamTableColumn) sql.push_back("P.RDB$RELATION_NAME, P.RDB$FIELD_NAME,");
  sql.insert(sql.end(), {"(Select C2.Rdb$Character_Set_Name from Rdb$Character_Sets C2",
                         "where C2.Rdb$Character_Set_ID=F.Rdb$Character_Set_ID) Rdb$Character_Set_Name",
                         "from rdb$procedures PR",
                         "join rdb$procedure_parameters P on P.rdb$procedure_name = PR.rdb$procedure_name",
                         "join rdb$fields F on F.rdb$field_name = P.rdb$field_source",
                         // The procedures of the list, in its order.
                         "where (PR.Rdb$System_Flag <> 1 or PR.Rdb$System_Flag is Null)"});
  // A packaged procedure may share its name with a standalone one; its
  // parameters must not join the standalone procedure's.
  if (fFeatures.fRdbProcPackageName) sql.push_back("and PR.RDB$PACKAGE_NAME IS NULL and P.RDB$PACKAGE_NAME IS NULL");
  // Has to exclude the same procedures as the filter in ProceduresSQL, here written with the PR
  // alias.
  AddToolObjectFilter(sql, " and PR.rdb$procedure_name not like 'RUZ$%' ");
  // Type and number sort the parameters within a procedure. ReadProcedures adds them as they come,
  // so this order becomes their order in the signature.
  sql.push_back("Order by PR.rdb$procedure_name, P.rdb$parameter_type, P.rdb$parameter_number");
  return sql;
}

// Fills the parameter from the current row and leaves the cursor where it is. Later steps override
// earlier ones: the base type may give way to a domain and then to a TYPE OF reference, and the
// field's default to the parameter's own, so the order matters.
void TIBDBExtract::ReadProcedureParameter(TQORQuery& aQuery, TFldData& aFld) const {
  TQORQuery& p = aQuery;
  aFld.SetObjType(TDbObject::dboParam);
  aFld.SetDescription(IBRowText(p, "RDB$DESCRIPTION"));
  const std::int32_t type = IBRowInt(p, "F_FLD_TYPE");
  const std::int32_t subType = IBRowInt(p, "F_FLD_SUB_TYPE");
  aFld.FldType = static_cast<std::int16_t>(type);
  aFld.FieldType = aFld.FldTypeFromIbType(type, subType);
  aFld.FieldLength = IBRowInt(p, "F_FLD_LENGTH");
  aFld.CharLength = IBRowInt(p, "F_CHR_LENGTH");
  aFld.BlobSubType = subType;
  aFld.SetBlobSubTypeIdent(subType == 1 ? "TEXT" : subType == 2 ? "BLR" : "");
  aFld.BlobSegSize = IBRowInt(p, "F_SEGMENT_LENGTH");
  aFld.SetDefValue(NormalizeDefaultSource(IBRowText(p, "RDB$DEFAULT_SOURCE")));
  // The feature flag is passed along with the precision, because an empty precision alone would
  // not tell a missing column from a null value.
  const std::optional<std::int32_t> precision =
      fFeatures.fRdbFldPrecision ? IBRowOptInt(p, "F_FLD_PRECISION") : std::nullopt;
  SetNumericType(type, subType, precision, IBRowOptInt(p, "F_FLD_SCALE"), aFld, fFeatures.fRdbFldPrecision);
  const std::string source = IBRowName(p, "RDB$FIELD_SOURCE");
  // Names starting with RDB$ belong to fields the server made for a type written in place. Such a
  // parameter keeps its base type, while a source such as D_PRICE turns it into a domain parameter
  // of that name.
  if (!StartsText("RDB$", source)) {
    aFld.FieldType = TDBFieldType::iftDomain;
    aFld.DomainName = source;
  }
  // Where parameters store defaults of their own, the value set above is dropped and chosen again:
  // the parameter's default if not null, else the field's, else none.
  if (fFeatures.fRdbProcParamDefaultSource) {
    aFld.SetDefValue("");
    if (!p.FieldByName("PROC_DEFAULT_SOURCE").IsNull())
      aFld.SetDefValue(NormalizeDefaultSource(IBRowText(p, "PROC_DEFAULT_SOURCE")));
    else if (!p.FieldByName("FLD_DEFAULT_SOURCE").IsNull())
      aFld.SetDefValue(NormalizeDefaultSource(IBRowText(p, "FLD_DEFAULT_SOURCE")));
  }
  // The character set comes from the field in both branches; the parameter can replace just the
  // collation.
  if (fFeatures.fRdbProcParamCollationID && !p.FieldByName("PROC_COLLATION_ID").IsNull())
    aFld.GetCharsetCollation(IBRowInt(p, "RDB$CHARACTER_SET_ID"), IBRowName(p, "RDB$CHARACTER_SET_NAME"),
                             IBRowInt(p, "PROC_COLLATION_ID"), IBRowName(p, "PROC_COLLATION_NAME"));
  else
    aFld.GetCharsetCollation(IBRowInt(p, "RDB$CHARACTER_SET_ID"), IBRowName(p, "RDB$CHARACTER_SET_NAME"),
                             IBRowInt(p, "RDB$COLLATION_ID"), IBRowName(p, "RDB$COLLATION_NAME"));
  // A nonzero mechanism marks TYPE OF. The field type is set here again because a source starting
  // with RDB$ kept its base type above, as happens with TYPE OF COLUMN on a column without a
  // domain.
  if (fFeatures.fRdbProcParamParameterMechanism && IBRowInt(p, "RDB$PARAMETER_MECHANISM") != 0) {
    aFld.TypeOf = true;
    aFld.FieldType = TDBFieldType::iftDomain;
    if (fFeatures.fRdbParamTableColumn) {
      const std::string relation = IBRowName(p, "RDB$RELATION_NAME");
      const std::string field = IBRowName(p, "RDB$FIELD_NAME");
      // A column reference needs both names. With either one empty, the parameter stays a TYPE OF
      // its domain.
      if (!relation.empty() && !field.empty()) {
        aFld.EditRare().TypeOfTbl = relation;
        aFld.EditRare().TypeOfFld = field;
      }
    }
  }
  // The flag can just take nullability away; a zero leaves Nullable as the object was created.
  if (fFeatures.fRdbProcParamNullFlag && IBRowInt(p, "PROC_NULL_FLAG") != 0) aFld.Nullable = false;
  // Parameters keep no collation.
  aFld.SetCollation({});
  // Cleared last, since the character set lookup above is also handed a collation id and name.
  aFld.CollationID = 0;
}

// Merges two sorted results, procedures and their parameters, in a single forward pass instead of
// running a parameter query for each procedure.
void TIBDBExtract::ReadProcedures() {
  DoLogNextLine("Extracting procedures...");
  std::unique_ptr<TQORQuery> list = NewQuery();
  std::unique_ptr<TQORQuery> params = NewQuery();
  list->SetSQL(JoinLines(ProceduresSQL()));
  // The parameters of every procedure come in one query, in the list's order.
  params->SetSQL(JoinLines(ProcedureParametersSQL()));
  TIBOwnedRows procedureParams(*params, "KEY_NAME");
  TQORQuery& q = *list;
  q.Open();
  // The stop is tested after a row has been handled, so a procedure in progress is finished with
  // all its parameters before the walk ends.
  IBForEachRow(q, [this] { return StopRequested(); }, [&] {
    auto prc = std::make_unique<TPrcData>(Model());
    const std::string name = IBRowName(q, "RDB$PROCEDURE_NAME");
    prc->SetObjName(name);
    prc->SetDescription(IBRowText(q, "RDB$DESCRIPTION"));
    prc->SetBody(Trim(NormalizeLineBreaksOutsideQuotes(IBRowText(q, "RDB$PROCEDURE_SOURCE"))));
    prc->SourceBody = prc->Body();
    TQORQuery& p = *params;
    // Takes the parameter rows that carry this procedure's name and leaves the cursor at the first
    // row of another one. A procedure without parameters skips the loop.
    for (; procedureParams.Of(name); procedureParams.Next()) {
      auto param = std::make_unique<TFldData>(Model(), prc.get());
      std::string paramName = IBRowName(p, "RDB$PARAMETER_NAME");
      param->SetObjName(paramName);
      param->OwnName = name;
      // The raw owner pointer stays valid when the procedure is handed to the model below, because
      // moving the unique_ptr does not move the object.
      param->OwnObj = prc.get();
      // Must run before the parameter is moved into its list. Type 0 goes to Params, other values
      // to Returns.
      ReadProcedureParameter(p, *param);
      (IBRowInt(p, "RDB$PARAMETER_TYPE") == 0 ? prc->Params : prc->Returns).Add(std::move(paramName), std::move(param));
    }
    LogObject(name);
    // The name is judged after the parameters were read, so a refused procedure has still used up
    // its rows and the next one finds its own. The refused object is freed at the end of the pass.
    if (AcceptObjName(name, TDbObject::dboProcedure)) Model()->AddObj(std::move(prc));
  });
  q.Close();
  params->Close();
}

std::vector<std::string> TIBDBExtract::PackagesSQL() {
  // Stricter than the "<> 1" test used for procedures: a row flagged 2 would pass there but is
  // left out here.
  return {"SELECT P.RDB$PACKAGE_NAME, P.RDB$SYSTEM_FLAG, P.RDB$DESCRIPTION, ",
          "P.RDB$PACKAGE_HEADER_SOURCE, P.RDB$PACKAGE_BODY_SOURCE, P.RDB$VALID_BODY_FLAG", "FROM RDB$PACKAGES P",
          "WHERE (P.RDB$SYSTEM_FLAG=0 OR P.RDB$SYSTEM_FLAG IS NULL)", "ORDER BY P.RDB$PACKAGE_NAME"};
}

// A package is complete in one catalog row, so the shared Query() is enough and no second result
// has to be kept in step.
void TIBDBExtract::ReadPackages() {
  TQORQuery& q = Query();
  SetQueryLines(PackagesSQL());
  q.Open();
  IBForEachRow(q, [this] { return StopRequested(); }, [&] {
    auto pkg = std::make_unique<TPkgData>(Model());
    const std::string name = IBRowName(q, "RDB$PACKAGE_NAME");
    pkg->SetObjName(name);
    pkg->HeaderBody = Trim(NormalizeLineBreaksOutsideQuotes(IBRowText(q, "RDB$PACKAGE_HEADER_SOURCE")));
    pkg->SetBody(Trim(NormalizeLineBreaksOutsideQuotes(IBRowText(q, "RDB$PACKAGE_BODY_SOURCE"))));
    LogObject(name);
    if (AcceptObjName(name, TDbObject::dboPackage)) Model()->AddObj(std::move(pkg));
  });
  CloseQuery();
}

// ---- triggers ---------------------------------------------------------------------------------

std::vector<std::string> TIBDBExtract::TriggerConditionsSQL() {
  // Shared by the count and the list, so both must name the tables T and R. It leaves out the
  // triggers the server creates for constraints and for a view's check option. A trigger without a
  // relation has null R columns and passes all three conditions.
  return {" where (R.rdb$system_flag <> 1 or R.rdb$system_flag is Null) ",
          " and NOT EXISTS (SELECT * FROM RDB$CHECK_CONSTRAINTS CHK WHERE ",
          " T.RDB$TRIGGER_NAME = CHK.RDB$TRIGGER_NAME) ",
          " and not (R.rdb$view_blr is not null",
          " and T.rdb$trigger_name like 'CHECK_%' ",
          " and T.rdb$trigger_source is null)"};
}

std::vector<std::string> TIBDBExtract::TriggersSQL() const {
  // The left join keeps database triggers, which belong to no relation; an inner join would lose
  // them.
  std::vector<std::string> sql = {
      " select T.RDB$TRIGGER_NAME, T.RDB$RELATION_NAME, T.RDB$TRIGGER_SOURCE, T.RDB$DESCRIPTION,",
      " T.RDB$TRIGGER_TYPE, T.RDB$TRIGGER_BLR, T.RDB$TRIGGER_SEQUENCE, T.RDB$TRIGGER_INACTIVE,",
      " T.RDB$SYSTEM_FLAG ", " from rdb$triggers T ",
      " left join rdb$relations R on R.rdb$relation_name = T.rdb$relation_name"};
  for (const std::string& line : TriggerConditionsSQL()) sql.push_back(line);
  AddToolObjectFilter(sql, " and T.rdb$trigger_name not like 'RUZ$%' ");
  sql.push_back(" order by T.rdb$trigger_name ");
  return sql;
}

void TIBDBExtract::ReadTriggers() {
  DoLogNextLine("Extracting triggers...");
  std::vector<std::string> count = {" select Count(*)", " from rdb$triggers T ",
                                    " join rdb$relations R on R.rdb$relation_name = T.rdb$relation_name"};
  for (const std::string& line : TriggerConditionsSQL()) count.push_back(line);
  AddToolObjectFilter(count, " and T.rdb$trigger_name not like 'RUZ$%' ");
  const std::int32_t total = CountForProgress("Triggers", count);
  TQORQuery& q = Query();
  SetQueryLines(TriggersSQL());
  q.Open();
  std::int32_t done = 0;
  IBForEachRow(q, [this] { return StopRequested(); }, [&] {
    auto trg = std::make_unique<TTrgData>(Model());
    const std::string name = IBRowName(q, "RDB$TRIGGER_NAME");
    trg->SetObjName(name);
    trg->Position = IBRowInt(q, "RDB$TRIGGER_SEQUENCE");
    trg->SetBody(Trim(NormalizeLineBreaksOutsideQuotes(IBRowText(q, "RDB$TRIGGER_SOURCE"))));
    trg->SourceBody = trg->Body();
    // The catalog stores the opposite flag, so zero means active.
    trg->Active = IBRowInt(q, "RDB$TRIGGER_INACTIVE") == 0;
    trg->SetDescription(IBRowText(q, "RDB$DESCRIPTION"));
    trg->Typ = IBRowInt(q, "RDB$TRIGGER_TYPE");
    // Codes from 8192 up are not tied to a table. The offset from 8192 picks the event, so 8194
    // gives index 2, TRANSACTION START.
    if (trg->Typ > 8191) {
      trg->SetOwnName("DATABASE");
      static const char* const kEvents[] = {"CONNECT", "DISCONNECT", "TRANSACTION START", "TRANSACTION COMMIT",
                                            "TRANSACTION ROLLBACK"};
      // The bound keeps the index inside the five names. A code above 8196 gets the DATABASE owner
      // but no event text.
      if (trg->Typ - 8192 < 5) trg->EventType = kEvents[trg->Typ - 8192];
    } else {
      trg->SetOwnName(IBRowName(q, "RDB$RELATION_NAME"));
      // Odd codes fire before; each event takes two bits of the code + 1
      // (1 INSERT, 2 UPDATE, 3 DELETE), as a script's trigger is coded.
      trg->BefAft = trg->Typ % 2 != 0 ? TBefAftType::baBefore : TBefAftType::baAfter;
      trg->InsUpdDel = {};
      // Shifts by 1, 3 and 5 read the three event slots. Type 17 plus 1 is 18, whose slots hold 1,
      // 2 and 0: before insert or update. Type 114 plus 1 is 115, with slots 1, 2 and 3: after
      // insert, update or delete. A slot of 0 is unused.
      for (int k = 1; k <= 3; ++k) switch (((trg->Typ + 1) >> (2 * k - 1)) & 3) {
          case 1: trg->InsUpdDel.Insert(TInsUpdDelType::iudInsert); break;
          case 2: trg->InsUpdDel.Insert(TInsUpdDelType::iudUpdate); break;
          case 3: trg->InsUpdDel.Insert(TInsUpdDelType::iudDelete); break;
          default: break;
        }
    }
    // Counted before the name is judged, so refused triggers move the progress on as well.
    ++done;
    if (OnProgressUpdateEx) DoProgressUpdateEx(true, name, done, total);
    LogObject(name);
    if (AcceptObjName(name, TDbObject::dboTrigger)) Model()->AddObj(std::move(trg));
  });
  CloseQuery();
}

// ---- exceptions -------------------------------------------------------------------------------

void TIBDBExtract::ReadExceptions() {
  // Servers before Firebird 2.1 (and InterBase 2020) store the messages in
  // no character set: read over NONE they arrive untranslated.
  const TIBServerOptions& options = Model()->IBServerOptions();
  const std::string dbCharSet = options.DBCharSet();
  // The "<=" relies on the enumerators being declared in version order. With an empty set or NONE
  // there is nothing to switch, and the connection is left alone.
  const bool untranslated = (options.SQLServerVersion <= TIBSQLServerVersionType::st_Firebird_20 ||
                             options.SQLServerVersion == TIBSQLServerVersionType::st_InterBase_2020) &&
                            !dbCharSet.empty() && !SameText(dbCharSet, "NONE");
  // Has to come before the query is opened, so that the messages are read over the changed
  // connection.
  if (untranslated) QORConnection()->ReConnect("NONE");
  DoLogNextLine("Extracting exceptions...");
  TQORQuery& q = Query();
  std::vector<std::string> sql = {"select * from rdb$exceptions",
                                  "where (rdb$system_flag = 0 or rdb$system_flag is null)"};
  AddToolObjectFilter(sql, " and rdb$exception_name not like 'RUZ$%' ");
  sql.push_back("order by rdb$exception_name");
  SetQueryLines(sql);
  q.Open();
  IBForEachRow(q, [this] { return StopRequested(); }, [&] {
    auto exc = std::make_unique<TExcData>(Model());
    const std::string name = IBRowName(q, "RDB$EXCEPTION_NAME");
    exc->SetObjName(name);
    exc->Msg = IBRowText(q, "RDB$MESSAGE");
    exc->SetDescription(IBRowText(q, "RDB$DESCRIPTION"));
    LogObject(name);
    if (AcceptObjName(name, TDbObject::dboException)) Model()->AddObj(std::move(exc));
  });
  CloseQuery();
  // Restores the database's own set once the query is closed. A user's stop just ends the loop, so
  // it reaches this line too.
  if (untranslated) QORConnection()->ReConnect(dbCharSet);
}

}  // namespace qor
