// The description statements of the dialects, through which an object's
// comment text is attached to it in the update script and the DDL script.
#include "model/objects/qorClasses.h"
#include "model/objects/qorCompObj.h"
#include "model/kinds/qorComp_Ctr.h"
#include "model/kinds/qorComp_Def.h"
#include "model/kinds/qorComp_Dmn.h"
#include "model/kinds/qorComp_Exc.h"
#include "model/kinds/qorComp_Fnc.h"
#include "model/kinds/qorComp_Gnr.h"
#include "model/kinds/qorComp_Idx.h"
#include "model/kinds/qorComp_Prc.h"
#include "model/kinds/qorComp_Rol.h"
#include "model/kinds/qorComp_Tbl.h"
#include "model/kinds/qorComp_Trg.h"
#include "model/kinds/qorComp_Viw.h"
#include "model/dialects/qorDialect.h"

namespace qor {

namespace {

using enum TDatabaseType;

// The owner of a column or parameter, when the object is one.
const TDbObj* FieldOwner(const TDbObj* aObj) {
  auto* fld = ObjAs<const TFldData>(aObj);
  return fld ? fld->OwnObj.get() : nullptr;
}

bool IsTableOrViewColumn(const TDbObj* aObj) {
  const TDbObj* owner = FieldOwner(aObj);
  return ObjIs<TTblData>(owner) || ObjIs<TViwData>(owner);
}

bool IsParameter(const TDbObj* aObj) { return ObjIs<TPrcData>(FieldOwner(aObj)); }

bool IsFunction(const TDbObj* aObj) {
  auto* prc = ObjAs<const TPrcData>(aObj);
  return prc && prc->Func;
}

// Firebird 2.0 and later know COMMENT ON; 3.0 and 4.0 reject updates of the
// system tables, and DESCRIBE was never Firebird syntax.
bool FirebirdWithComments(TIBSQLServerVersionType aVersion) {
  using enum TIBSQLServerVersionType;
  switch (aVersion) {
    case st_Firebird_20:
    case st_Firebird_21:
    case st_Firebird_25:
    case st_Firebird_30:
    case st_Firebird_40: return true;
    default: return false;
  }
}

// The system table and key column of a description kept in RDB$DESCRIPTION.
bool IBSysTable(const TDbObj* aObj, std::string& aTable, std::string& aKey) {
  struct TEntry {
    bool (*Test)(const TDbObj*);
    const char* Table;
    const char* Key;
  };
  static const TEntry kEntries[] = {
      {&ObjIs<TDmnData>, "RDB$FIELDS", "RDB$FIELD_NAME"},
      {&ObjIs<TTblData>, "RDB$RELATIONS", "RDB$RELATION_NAME"},
      {&ObjIs<TPrcData>, "RDB$PROCEDURES", "RDB$PROCEDURE_NAME"},
      {&ObjIs<TTrgData>, "RDB$TRIGGERS", "RDB$TRIGGER_NAME"},
      {&ObjIs<TExcData>, "RDB$EXCEPTIONS", "RDB$EXCEPTION_NAME"},
      {&ObjIs<TIdxData>, "RDB$INDICES", "RDB$INDEX_NAME"},
      {&ObjIs<TUdfData>, "RDB$FUNCTIONS", "RDB$FUNCTION_NAME"},
      {&ObjIs<TViwData>, "RDB$RELATIONS", "RDB$RELATION_NAME"},
      {&ObjIs<TGnrData>, "RDB$GENERATORS", "RDB$GENERATOR_NAME"},
      {&ObjIs<TRolData>, "RDB$ROLES", "RDB$ROLE_NAME"},
  };
  for (const TEntry& e : kEntries)
    if (e.Test(aObj)) {
      aTable = e.Table;
      aKey = e.Key;
      return true;
    }
  return false;
}

// The object word of DESCRIBE; empty for a class it cannot describe.
std::string IBDescribeKeyword(const TDbObj* aObj) {
  if (ObjIs<TDmnData>(aObj)) return "DOMAIN";
  if (ObjIs<TTblData>(aObj)) return "TABLE";
  if (ObjIs<TPrcData>(aObj)) return "PROCEDURE";
  if (ObjIs<TTrgData>(aObj)) return "TRIGGER";
  if (ObjIs<TExcData>(aObj)) return "EXCEPTION";
  if (ObjIs<TIdxData>(aObj)) return "INDEX";
  if (ObjIs<TUdfData>(aObj)) return "FUNCTION";
  if (ObjIs<TViwData>(aObj)) return "VIEW";
  if (ObjIs<TGnrData>(aObj)) return "GENERATOR";
  if (ObjIs<TRolData>(aObj)) return "ROLE";
  return {};
}

// The object word of COMMENT ON and ALTER DESCRIPTION; empty for a class
// neither can name.
std::string IBCommentKeyword(const TDbObj* aObj, bool aFunctionWord) {
  if (ObjIs<TDmnData>(aObj)) return "DOMAIN";
  if (ObjIs<TTblData>(aObj)) return "TABLE";
  if (ObjIs<TViwData>(aObj)) return "VIEW";
  if (ObjIs<TPrcData>(aObj)) return aFunctionWord && IsFunction(aObj) ? "FUNCTION" : "PROCEDURE";
  if (ObjIs<TTrgData>(aObj)) return "TRIGGER";
  if (ObjIs<TUdfData>(aObj)) return "EXTERNAL FUNCTION";
  if (ObjIs<TExcData>(aObj)) return "EXCEPTION";
  if (ObjIs<TGnrData>(aObj)) return "GENERATOR";
  if (ObjIs<TIdxData>(aObj)) return "INDEX";
  if (ObjIs<TRolData>(aObj)) return "ROLE";
  if (ObjIs<TCltData>(aObj)) return "COLLATION";
  return {};
}

// The keywords of the Sybase ASA and Oracle comments, chosen by kind.
std::string RoutineWord(const TDbObj* aObj) { return IsFunction(aObj) ? "FUNCTION" : "PROCEDURE"; }

std::string ASAKeyword(const TDbObj* aObj) {
  switch (aObj->ObjType()) {
    case TDbObject::dboTable: return "TABLE";
    case TDbObject::dboProcedure: return RoutineWord(aObj);
    case TDbObject::dboTrigger: return "TRIGGER";
    case TDbObject::dboIndex: return "INDEX";
    case TDbObject::dboDomain: return "DOMAIN";
    case TDbObject::dboView: return "VIEW";
    case TDbObject::dboGenerator: return "SEQUENCE";
    case TDbObject::dboRole: return "ROLE";
    case TDbObject::dboPackage: return "PACKAGE";
    default: return {};
  }
}

std::string OracleKeyword(const TDbObj* aObj) {
  switch (aObj->ObjType()) {
    case TDbObject::dboDomain: return "TYPE";
    // The server has no COMMENT ON VIEW: a view's comment is a table's.
    case TDbObject::dboView:
    case TDbObject::dboTable: return "TABLE";
    case TDbObject::dboProcedure: return RoutineWord(aObj);
    case TDbObject::dboTrigger: return "TRIGGER";
    case TDbObject::dboIndex: return "INDEX";
    case TDbObject::dboGenerator: return "SEQUENCE";
    case TDbObject::dboRole: return "ROLE";
    case TDbObject::dboPackage: return "PACKAGE";
    default: return {};
  }
}

// ---- MS SQL Server: what the target already holds --------------------------------

// The extended property an object has in the target, as far as the update
// script written so far and the target model tell.
struct TTargetDescription {
  bool Exists = false;
  std::string Text;
};

bool SameObjectName(const TStatement& st, const TDbObj& aObj) {
  return SameText(st.ObjName(), aObj.ObjName()) || SameText(st.ObjName(), aObj.ObjFullName());
}

// The statement creates, drops or rebuilds aObj itself, which takes its
// extended properties along.
bool ReplacesObject(const TStatement& st, const TDbObj& aObj, const std::string& aOwnName) {
  switch (st.Operation) {
    case TDbOperation::odbCreate:
    case TDbOperation::odbDrop:
    case TDbOperation::odbEmptyCreate: break;
    default: return false;
  }
  return st.ObjType == aObj.ObjType() && SameObjectName(st, aObj) && SameText(st.OwnName(), aOwnName);
}

// The counterpart in the target model of a master object; a parameter is
// found through its routine's counterpart.
const TDbObj* TargetCounterpart(const TDbObj& aObj) {
  if (const TDbObj* ref = aObj.RefObj()) return ref;
  auto* fld = ObjAs<const TFldData>(&aObj);
  auto* prc = fld ? ObjAs<const TPrcData>(fld->OwnObj.get()) : nullptr;
  auto* other = prc ? ObjAs<const TPrcData>(prc->RefObj()) : nullptr;
  if (!other) return nullptr;
  if (const TFldData* p = other->Params.FindObject(fld->ObjName())) return p;
  return other->Returns.FindObject(fld->ObjName());
}

TTargetDescription CurrentTargetDescription(const TDbObj& aObj) {
  TTargetDescription result;
  const TCustomObjs* model = aObj.Objs();
  // Only a master object rendering for the target stands for an object of
  // the target database; elsewhere (the DDL script of a model) every
  // description is added as new.
  if (!model || !model->GenTargetDef() || !model->LinkedObjs()) return result;
  std::string ownName;
  const TDbObj* owner = nullptr;
  if (auto* fld = ObjAs<const TFldData>(&aObj)) {
    ownName = fld->OwnName;
    owner = fld->OwnObj.get();
  }
  // The latest statement of the script about the object decides.
  if (const TCustomSQLExec* exec = model->SQLExec())
    for (auto it = exec->StatSeq.rbegin(); it != exec->StatSeq.rend(); ++it) {
      const TStatement& st = **it;
      if (st.Operation == TDbOperation::odbDescription && st.ObjType == aObj.ObjType() &&
          SameText(st.ObjName(), aObj.ObjName()) && SameText(st.OwnName(), ownName)) {
        result.Exists = !st.Description().empty();
        result.Text = st.Description();
        return result;
      }
      if (ReplacesObject(st, aObj, ownName) || (owner && ReplacesObject(st, *owner, ""))) return result;
    }
  if (const TDbObj* other = TargetCounterpart(aObj); other && !other->Description().empty()) {
    result.Exists = true;
    result.Text = other->Description();
  }
  return result;
}

}  // namespace

// ---- InterBase/Firebird ------------------------------------------------------------

std::string TDbObj::IBDescriptionDef() const {
  const TIBSQLServerVersionType version = IBserverOptions().SQLServerVersion;
  TUpdateDescriptionType mode = UpdateDescriptionMode();
  if (FirebirdWithComments(version)) mode = TUpdateDescriptionType::udComment;
  const std::string text = QuotedStr(Description());
  const TDbObj* owner = FieldOwner(this);
  auto* fld = ObjAs<const TFldData>(this);

  std::string s;
  switch (mode) {
    case TUpdateDescriptionType::udSysTables: {
      std::string table, key;
      if (IBSysTable(this, table, key))
        s = "UPDATE " + table + " SET RDB$DESCRIPTION = \r\n" + text + "\r\nWHERE " + key + " = " + QuotedStr(fObjName);
      else if (fld && IsTableOrViewColumn(this))
        s = "UPDATE RDB$RELATION_FIELDS SET RDB$DESCRIPTION = \r\n" + text +
            "\r\nWHERE RDB$RELATION_NAME = " + QuotedStr(fld->OwnName) + " AND RDB$FIELD_NAME = " + QuotedStr(fObjName);
      else if (fld && IsParameter(this))
        s = "UPDATE RDB$PROCEDURE_PARAMETERS SET RDB$DESCRIPTION = \r\n" + text +
            "\r\nWHERE RDB$PROCEDURE_NAME = " + QuotedStr(fld->OwnName) +
            " AND RDB$PARAMETER_NAME = " + QuotedStr(fObjName);
      else if (!fld)
        s = GenComment(Description());
      break;
    }
    case TUpdateDescriptionType::udDescribe: {
      if (std::string word = IBDescribeKeyword(this); !word.empty())
        s = "DESCRIBE " + word + " " + QuoteIdent(fObjName) + "\r\n" + text;
      else if (fld && ObjIs<TTblData>(owner))
        s = "DESCRIBE FIELD " + QuoteIdent(fObjName) + " TABLE " + QuoteIdent(fld->OwnName) + "\r\n" + text;
      else if (fld && ObjIs<TViwData>(owner))
        s = "DESCRIBE FIELD " + QuoteIdent(fObjName) + " VIEW " + QuoteIdent(fld->OwnName) + "\r\n" + text;
      else if (fld && IsParameter(this))
        s = "DESCRIBE PARAMETER " + QuoteIdent(fObjName) + " PROCEDURE " + QuoteIdent(fld->OwnName) + "\r\n" + text;
      break;
    }
    case TUpdateDescriptionType::udComment: {
      if (std::string word = IBCommentKeyword(this, true); !word.empty())
        s = "COMMENT ON " + word + " " + QuoteIdent(fObjName) + " IS\r\n" + text;
      else if (ObjIs<TDataBaseObj>(this))
        s = "COMMENT ON DATABASE IS\r\n" + text;
      else if (IsTableOrViewColumn(this))
        s = "COMMENT ON COLUMN " + QuoteIdent(owner->ObjName()) + "." + QuoteIdent(fObjName) + " IS\r\n" + text;
      else if (IsParameter(this))
        // A function's parameter must be named as one: the bare form means
        // a procedure's.
        s = std::string("COMMENT ON ") + (IsFunction(owner) ? "FUNCTION " : "") + "PARAMETER " +
            QuoteIdent(owner->ObjName()) + "." + QuoteIdent(fObjName) + " IS\r\n" + text;
      break;
    }
  }

  if (version == TIBSQLServerVersionType::st_InterBase_2020) {
    if (std::string word = IBCommentKeyword(this, false); !word.empty())
      s = "ALTER DESCRIPTION FOR " + word + " " + QuoteIdent(fObjName) + " SET\r\n" + text;
    else if (ObjIs<TDataBaseObj>(this))
      s = "ALTER DESCRIPTION FOR DATABASE SET\r\n" + text;
    else if (IsTableOrViewColumn(this))
      s = "ALTER DESCRIPTION FOR COLUMN " + QuoteIdent(owner->ObjName()) + "." + QuoteIdent(fObjName) + " SET\r\n" +
          text;
    else if (IsParameter(this))
      s = "ALTER DESCRIPTION FOR PARAMETER " + QuoteIdent(owner->ObjName()) + "." + QuoteIdent(fObjName) +
          " SET\r\n" + text;
  }
  return s;
}

// ---- Sybase ASA ----------------------------------------------------------------------

std::string TDbObj::ASACommentTarget() const {
  const auto owned = [this](const std::string& aOwner) {
    return QuoteIdent(aOwner.empty() ? std::string(DialectTraits(DatabaseType()).DefaultSchema) : aOwner) + ".";
  };
  if (auto* trg = ObjAs<const TTrgData>(this))
    return trg->OwnName().empty() ? QuoteIdent(fObjName)
                                  : owned(trg->OwnUser()) + QuoteIdent(trg->OwnName()) + "." + QuoteIdent(fObjName);
  if (auto* idx = ObjAs<const TIdxData>(this))
    return idx->TblName.empty() ? QuoteIdent(fObjName)
                                : owned(idx->OwnUser()) + QuoteIdent(idx->TblName) + "." + QuoteIdent(fObjName);
  if (auto* fld = ObjAs<const TFldData>(this)) {
    const TDbObj* owner = fld->OwnObj.get();
    return (owner ? owned(owner->OwnUser()) : std::string()) + QuoteIdent(fld->OwnName) + "." + QuoteIdent(fObjName);
  }
  // Tables, views and routines belong to their owner; the rest (domains)
  // to nobody.
  return ObjFullName();
}

std::string TDbObj::ASADescriptionDef() const {
  if (std::string word = ASAKeyword(this); !word.empty())
    return "COMMENT ON " + word + " " + ASACommentTarget() + " IS\r\n" + QuotedStr(Description());
  auto* fld = ObjAs<const TFldData>(this);
  // COMMENT ON has no form for a routine's parameters.
  if (!fld || fld->OwnName.empty() || IsParameter(this)) return {};
  return "COMMENT ON COLUMN " + ASACommentTarget() + " IS\r\n" + SQLQuotedStr(Description(), DatabaseType());
}

// ---- IBM DB2 -----------------------------------------------------------------------------

std::string TDbObj::DB2CommentTarget() const {
  const auto schemaDot = [this](const std::string& aSchema) {
    return aSchema.empty() ? std::string() : QuoteIdent(aSchema) + ".";
  };
  if (auto* fld = ObjAs<const TFldData>(this)) {
    const TDbObj* owner = fld->OwnObj.get();
    return schemaDot(owner ? owner->Schema() : std::string()) + QuoteIdent(fld->OwnName) + "." + QuoteIdent(fObjName);
  }
  // A constraint is named through its table.
  if (auto* ctr = ObjAs<const TCtrData>(this))
    return schemaDot(fSchema) + QuoteIdent(ctr->TblName()) + "." + QuoteIdent(fObjName);
  return schemaDot(fSchema) + QuoteIdent(fObjName);
}

std::string TDbObj::DB2DescriptionDef() const {
  std::string word;
  // DB2 names views and tables alike with TABLE.
  if (ObjIs<TTblData>(this) || ObjIs<TViwData>(this)) word = "TABLE";
  else if (ObjIs<TIdxData>(this)) word = "INDEX";
  else if (ObjIs<TTrgData>(this)) word = "TRIGGER";
  else if (ObjIs<TGnrData>(this)) word = "SEQUENCE";
  else if (ObjIs<TCtrData>(this) && !fObjName.empty()) word = "CONSTRAINT";
  else if (ObjIs<TPrcData>(this)) word = RoutineWord(this);
  else if (auto* fld = ObjAs<const TFldData>(this);
           fld && !fld->OwnName.empty() && (ObjIs<TTblData>(fld->OwnObj.get()) || ObjIs<TViwData>(fld->OwnObj.get())))
    word = "COLUMN";
  if (word.empty()) return {};
  return "COMMENT ON " + word + " " + DB2CommentTarget() + " IS " + SQLQuotedStr(Description(), DatabaseType());
}

// ---- MySQL -----------------------------------------------------------------------------

std::string TDbObj::MySQLDescriptionDef() const {
  const TDatabaseType type = DatabaseType();
  if (ObjIs<TTblData>(this)) return "ALTER TABLE " + QuoteIdent(fObjName) + " COMMENT = " + SQLQuotedStr(Description(), type);
  auto* fld = ObjAs<const TFldData>(this);
  if (!fld) return {};
  // Only a table's columns carry comments: ALTER TABLE cannot reach the
  // parameters of a routine or the columns of a view.
  if (IsParameter(this) || ObjIs<TViwData>(fld->OwnObj.get())) return {};
  return "ALTER TABLE " + QuoteIdent(fld->OwnName) + " MODIFY COLUMN " + QuoteIdent(fObjName) + " " + fld->TypeDef() +
         " COMMENT " + SQLQuotedStr(Description(), type);
}

// ---- Oracle ------------------------------------------------------------------------------

std::string TDbObj::OracleDescriptionDef() const {
  const std::string placeholder = "/* COMMENT ON... */";
  const TDatabaseType type = DatabaseType();
  if (auto* fld = ObjAs<const TFldData>(this)) {
    // COMMENT ON COLUMN cannot reach a routine's parameters.
    if (IsParameter(this)) return {};
    std::string ownerPart = QuoteIdent(fld->OwnName);
    const TDbObj* owner = fld->OwnObj.get();
    if (!fld->OwnName.empty() && owner && !owner->Schema().empty())
      ownerPart = QuoteIdent(owner->Schema()) + "." + ownerPart;
    return "COMMENT ON COLUMN " + ownerPart + "." + QuoteIdent(fObjName) + " IS\r\n" +
           SQLQuotedStr(Description(), type);
  }
  if (auto* trg = ObjAs<const TTrgData>(this)) {
    if (trg->OwnName().empty()) return placeholder;
    const TDbObj* table = trg->OwnObj();
    const std::string tablePart = table && !table->Schema().empty()
                                      ? QuoteIdent(table->Schema()) + "." + QuoteIdent(table->ObjName())
                                      : QuoteIdent(trg->OwnName());
    return "COMMENT ON TRIGGER " + tablePart + "." + QuoteIdent(fObjName) + " IS\r\n" +
           SQLQuotedStr(Description(), type);
  }
  if (std::string word = OracleKeyword(this); !word.empty())
    return "COMMENT ON " + word + " " + ObjFullName() + " IS\r\n" + QuotedStr(Description());
  return placeholder;
}

// ---- MS SQL Server ----------------------------------------------------------------------

std::string TDbObj::MSSQLDescriptionDef() const {
  if (!fObjs) return {};
  const TMSSQLServerOptions& options = fObjs->MSSQLServerOptions();
  if (options.SQLServerVersion == TMSSQLServerVersionType::st_MSSQL2000) return {};

  std::string type0, name0, type1, name1, type2, name2;
  auto* fld = ObjAs<const TFldData>(this);
  const TDbObj* owner = FieldOwner(this);
  if (ObjIs<TSchData>(this)) {
    type0 = "SCHEMA", name0 = fObjName;
  } else if (auto* dmn = ObjAs<const TDmnData>(this)) {
    type0 = "SCHEMA", name0 = fSchema;
    type1 = dmn->SysDataType == "XML SCHEMA COLLECTION" ? "XML SCHEMA COLLECTION" : "TYPE", name1 = fObjName;
  } else if (ObjIs<TTblData>(this)) {
    type0 = "SCHEMA", name0 = fSchema, type1 = "TABLE", name1 = fObjName;
  } else if (ObjIs<TViwData>(this)) {
    type0 = "SCHEMA", name0 = fSchema, type1 = "VIEW", name1 = fObjName;
  } else if (ObjIs<TPrcData>(this)) {
    type0 = "SCHEMA", name0 = fSchema, type1 = RoutineWord(this), name1 = fObjName;
  } else if (fld && (ObjIs<TTblData>(owner) || ObjIs<TViwData>(owner))) {
    type0 = "SCHEMA", name0 = owner->Schema();
    type1 = ObjIs<TTblData>(owner) ? "TABLE" : "VIEW", name1 = owner->ObjName();
    type2 = "COLUMN", name2 = fObjName;
  } else if (fld && ObjIs<TPrcData>(owner)) {
    type0 = "SCHEMA", name0 = owner->Schema();
    type1 = RoutineWord(owner), name1 = owner->ObjName();
    type2 = "PARAMETER", name2 = fObjName;
  } else if (auto* trg = ObjAs<const TTrgData>(this)) {
    if (!fSchema.empty())
      type0 = "SCHEMA", name0 = fSchema, type1 = "TABLE", name1 = trg->OwnName(), type2 = "TRIGGER", name2 = fObjName;
    else
      type0 = "TRIGGER", name0 = fObjName;
  } else if (auto* idx = ObjAs<const TIdxData>(this)) {
    const bool onView = fObjs->Viw.FindObject(fSchema + "." + idx->TblName) != nullptr;
    type0 = "SCHEMA", name0 = fSchema;
    type1 = onView ? "VIEW" : "TABLE", name1 = idx->TblName;
    type2 = "INDEX", name2 = fObjName;
  }
  if (type0.empty() || name0.empty()) return {};
  // The server finds the schema by its own spelling: the default schema of
  // a script whose names were folded to one case is still "dbo".
  if (type0 == "SCHEMA")
    if (const std::string_view own = DialectTraits(DatabaseType()).DefaultSchema; SameText(name0, own))
      name0 = std::string(own);

  // sp_addextendedproperty fails when the property exists and
  // sp_dropextendedproperty when it does not: the choice follows what the
  // target holds, and a description it already holds is not written again.
  const TTargetDescription current = CurrentTargetDescription(*this);
  std::string procedure;
  if (Description().empty()) {
    if (!current.Exists) return {};
    procedure = "sp_dropextendedproperty";
  } else if (current.Exists) {
    if (current.Text == Description()) return {};
    procedure = "sp_updateextendedproperty";
  } else {
    procedure = "sp_addextendedproperty";
  }

  const TDatabaseType type = DatabaseType();
  auto literal = [type](const std::string& v) {
    std::string s = "N";
    return s.append(SQLQuotedStr(v, type));
  };
  const std::int32_t level = options.MSSQLDatabaseOptions().CompatibilityLevel;
  std::string s = (level >= 1 && level <= 90 ? "exec dbo." : "exec sys.") + procedure + " ";
  s += "@name=" + literal("MS_Description");
  if (!Description().empty()) s += ", @value=" + literal(Description());
  s += ", @level0type=" + literal(type0) + ", @level0name=" + literal(name0);
  if (!type1.empty() && !name1.empty()) s += ", @level1type=" + literal(type1) + ", @level1name=" + literal(name1);
  if (!type2.empty()) s += ", @level2type=" + literal(type2) + ", @level2name=" + literal(name2);
  return s;
}

// ---- PostgreSQL ------------------------------------------------------------------------

std::string TDbObj::PgDescriptionDef() const {
  auto prefix = [this](const std::string& aSchema) { return aSchema.empty() ? std::string() : QuoteIdent(aSchema) + "."; };
  const TDbObj* owner = FieldOwner(this);
  std::string word, target;
  if (auto* dmn = ObjAs<const TDmnData>(this)) {
    // A user type is no domain: COMMENT ON DOMAIN would not find it.
    word = dmn->PGOptions && dmn->PGOptions->PGType ? "TYPE" : "DOMAIN";
    target = ObjFullName();
  } else if (ObjIs<TTblData>(this)) {
    word = "TABLE", target = ObjFullName();
  } else if (ObjIs<TViwData>(this)) {
    word = "VIEW", target = ObjFullName();
  } else if (auto* ctr = ObjAs<const TCtrData>(this)) {
    // An unnamed constraint goes by the name the server gave it.
    word = "CONSTRAINT",
    target = QuoteIdent(fObjName.empty() ? SysName() : fObjName) + " ON " + prefix(fSchema) + QuoteIdent(ctr->TblName());
  } else if (ObjIs<TIdxData>(this)) {
    word = "INDEX", target = ObjFullName();
  } else if (auto* prc = ObjAs<const TPrcData>(this)) {
    // The argument list names the routine; a RETURNS clause has no place here.
    word = "FUNCTION", target = prefix(fSchema) + QuoteIdent(fObjName) + prc->ParamDef(false);
  } else if (ObjIs<TGnrData>(this)) {
    word = "SEQUENCE", target = ObjFullName();
  } else if (ObjIs<TSchData>(this)) {
    word = "SCHEMA", target = ObjFullName();
  } else if (auto* trg = ObjAs<const TTrgData>(this)) {
    const TDbObj* table = trg->OwnObj();
    word = "TRIGGER";
    target = QuoteIdent(fObjName) + " ON " + prefix(table ? table->Schema() : std::string()) + QuoteIdent(trg->OwnName());
  } else if (ObjIs<TTblData>(owner) || ObjIs<TViwData>(owner)) {
    auto* fld = static_cast<const TFldData*>(this);
    word = "COLUMN", target = prefix(owner->Schema()) + QuoteIdent(fld->OwnName) + "." + QuoteIdent(fObjName);
  } else {
    return {};
  }
  return "COMMENT ON " + word + " " + target + " IS " + SQLQuotedStr(Description(), DatabaseType());
}

}  // namespace qor
