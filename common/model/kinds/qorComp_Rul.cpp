// Rules: the MS SQL Server / Sybase ASE bound check rule and the PostgreSQL
// rewrite rule share one kind; their texts and their compare passes.
#include "model/kinds/qorComp_Rul.h"

#include "model/objects/qorCompObj.h"
#include "model/kinds/qorComp_Viw.h"
#include "model/compare/qorComparePasses.h"
#include "model/compare/qorSorvane.h"

namespace qor {

TRulData::TRulData(TCustomObjs* aObjs) : TDbObj(aObjs, TObjClass::ocRul) { SetObjType(TDbObject::dboRule); }

std::string TRulData::Def() const {
  switch (DatabaseType()) {
    case TDatabaseType::dbMSSQL:
      // The name goes in brackets whatever the quoting rules; a rule read
      // without its expression is written back as its stored statement.
      if (!RuleExpr.empty()) return "CREATE RULE [" + ObjName() + "] AS " + RuleExpr;
      return Text();
    case TDatabaseType::dbPostgreSQL: {
      std::string s = "CREATE RULE " + QuoteIdent(ObjName()) + " AS ON ";
      switch (Event) {
        case TInsUpdDelType::iudSelect: s += "SELECT "; break;
        case TInsUpdDelType::iudInsert: s += "INSERT "; break;
        case TInsUpdDelType::iudUpdate: s += "UPDATE "; break;
        case TInsUpdDelType::iudDelete: s += "DELETE "; break;
        default: break;
      }
      s += "TO " + QualifiedName(SchName, TblName);
      // Without its condition a conditional rule would fire always.
      const std::string cond = Trim(Cond);
      if (!cond.empty()) s += " WHERE " + cond;
      s += " DO";
      if (!Action.empty()) s += " " + Action;
      if (Nothing) s += " NOTHING";
      if (!RuleExpr.empty()) s += "\r\n " + RuleExpr;
      return s;
    }
    default:
      return "CREATE RULE " + ObjFullName() + " AS " + RuleExpr;
  }
}

std::string TRulData::CreateDef() const { return Def(); }

std::string TRulData::DropDef() const {
  if (DatabaseType() != TDatabaseType::dbPostgreSQL) return TDbObj::DropDef();
  return "DROP RULE IF EXISTS " + QuoteIdent(ObjName()) + " ON " + QualifiedName(Schema(), TblName);
}

// ---- passes --------------------------------------------------------------------

void CreateRules(TSorvane& s) { CreateKind(s, &TCustomObjs::Rul, "Create Rule..."); }
void AlterRules(TSorvane& s) { AlterKind(s, &TCustomObjs::Rul, "Alter Rule..."); }
void DropRules(TSorvane& s) {
  // A PostgreSQL rule goes with its table: the rules of a dropped table are
  // gone already, and naming the table would fail.
  TObjs& target = *s.TObjs();
  if (target.DatabaseType() == TDatabaseType::dbPostgreSQL)
    ForEachOf<TRulData>(target.Rul, [&](TRulData& r) {
      if (r.RefObj() || !r.ObjCreated()) return;
      const std::string key = QualifiedName(r.Schema(), r.TblName);
      TDbObj* owner = target.Tbl.FindObject(key);
      if (!owner) owner = target.Viw.FindObject(key);
      if (owner && !owner->ObjCreated()) r.SetObjCreated(false);
    });
  DropKind(s, &TCustomObjs::Rul, "Drop Rule...");
}

}  // namespace qor
