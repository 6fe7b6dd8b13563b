// User-defined data types of every dialect (domains, user types, Oracle
// object types, PostgreSQL types) and PostgreSQL conversions.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "model/objects/qorClasses.h"
#include "model/kinds/qorComp_Prc.h"
#include "model/kinds/qorComp_Tbl.h"
#include "model/base/qorTypes.h"
#include "model/base/qorUtils.h"

namespace qor {

class TDmnData;

// The CREATE TYPE options of a PostgreSQL base or composite type.
class TPGTypeOptions : public TObject {
 public:
  explicit TPGTypeOptions(TDmnData* aDmnData) : dmnData(aDmnData) {}
  std::string ClassName() const override { return "TPGTypeOptions"; }
  // What follows the type's name in CREATE TYPE: the attributes of a
  // composite type, else the options of a base type that are present.
  std::string Def() const;

  TDmnData* dmnData;  // the owning domain
  bool PGType = false;
  std::string Input;
  std::string Output;
  std::string Receive;
  std::string Send;
  std::string Analyze;
  std::int32_t InternalLength = -1;  // -1 = not given
  std::int32_t ExternalLength = -1;
  bool PassedByValue = false;
  TDBFieldType Alignment = TDBFieldType::iftInt4;  // iftUnknown = not given
  std::string Storage = "plain";
  std::string Default;
  TFldData* Element = nullptr;  // not owned
  std::string Delimiter;
  TOwnedNamedList<TFldData> Flds;  // attributes; non-empty means composite
  // The labels of an enum type, in their sort order; non-empty means enum.
  std::vector<std::string> EnumLabels;
  // The options of a range type as written; non-empty means range.
  std::string RangeOptions;
};

// A domain or user type. fData is the base type (for an Oracle VARRAY or
// table type, the element type); its owner object is the domain.
class TDmnData : public TDbObj {
 public:
  explicit TDmnData(TCustomObjs* aObjs);
  ~TDmnData() override;
  std::string ClassName() const override { return "TDmnData"; }

  // ---- SQL texts, in the dialect DatabaseType() reports
  std::string GetCaption() const override { return ObjName(); }
  // The type as the result tree shows it: MS SQL Server and Sybase ASE the
  // system type with its nullability, every other dialect the base type text.
  std::string TypeDef() const;
  std::string Def() const override;
  // Oracle: the CREATE alone, its ADD ATTRIBUTE following as a statement of
  // its own (CreateDependDef).
  std::string CreateDef() const override;
  // Oracle: the ALTER TYPE ... ADD ATTRIBUTE of the attributes added after
  // the type was made; empty without them.
  std::string AddAttributeDef() const;
  std::string DropDef() const override;

  // ---- dependency order
  // Creates the domains this one is based on first.
  void DoBeforeCreate() override;
  void CreateDependDef() override;
  // Drops the domains and views based on this one and prepares its columns.
  void DoBeforeDrop() override;

  bool XmlSchemaCollection() const { return SysDataType == "XML SCHEMA COLLECTION"; }

  std::unique_ptr<TFldData> fData;
  std::string SysDataType;
  TOracleDataType OracleType = TOracleDataType::odUnknown;
  std::int32_t OracleVArray = 0;
  TOwnedNamedList<TFldData> OracleObjFlds;
  TOwnedNamedList<TMemberPrcData> MemberPrcs;
  TOwnedNamedList<TFldData> Attribute;  // added by ALTER TYPE ... ADD ATTRIBUTE
  bool AttrCascade = false;
  std::string TimeStamp;
  std::string OID;
  std::string UnderType;
  TTypeDirective TypeDirective;
  std::unique_ptr<TPGTypeOptions> PGOptions;
  bool MSSQLType = false;

  // A check of a PostgreSQL domain, each its own constraint (fData's
  // CheckDef holds them all as CREATE DOMAIN writes them).
  struct TPGCheck {
    std::string Name;  // as the server has it, or will give it
    std::string Expr;  // the condition in its parentheses
    bool Generated = false;  // named by the server, not by the user
  };
  // In the order they were added, which is the order the server names them in.
  std::vector<TPGCheck> PGChecks;
  // Files a check; an unnamed one gets the name the server gives it
  // ("<domain>_check", then "<domain>_check1" ...).
  void AddPGCheck(const std::string& aName, const std::string& aExpr);
  // aName is one the server gives a domain's check.
  bool IsGeneratedCheckName(const std::string& aName) const;
};

// A PostgreSQL conversion.
class TCnvData : public TDbObj {
 public:
  explicit TCnvData(TCustomObjs* aObjs);
  std::string ClassName() const override { return "TCnvData"; }
  std::string Def() const override;
  std::string DropDef() const override;

  bool DefConv = false;
  std::string ForSource;
  std::string ToDest;
  std::string ConvFunc;
  // The function's schema when it is not the conversion's own.
  std::string ConvFuncSchema;

 private:
  // The quoted schema and a dot; nothing without a schema.
  std::string SchemaPrefix() const;
};

// A PostgreSQL extension. Its name is the database's own (an extension has
// no schema in its name); its objects live in InSchema and are no part of
// the comparison: the extension brings them.
class TExtData : public TDbObj {
 public:
  explicit TExtData(TCustomObjs* aObjs);
  std::string ClassName() const override { return "TExtData"; }
  std::string Def() const override;
  std::string DropDef() const override;
  // The statements that make aTarget this extension: its schema and version
  // where this side names them; empty when nothing changes.
  std::vector<std::string> AlterDefs(const TExtData& aTarget) const;

  std::string InSchema;
  std::string Version;  // empty: the version the server installs by default
};

class TSorvane;

// Changes the target's InterBase/Firebird domain T in place to match the
// master domain M: ALTER DOMAIN where the server allows it, on older servers
// direct updates of RDB$FIELDS (with a temporary domain IBC$TEMP carrying a
// new check or default). Each system-table update and type conversion is
// listed in the comparer's warnings.
void AlterIBDomain(TSorvane& aSorvane, TDmnData* M, TDmnData* T);
// Alters a PostgreSQL domain's default, NOT NULL and checks in place, and
// makes a domain of another base type or a changed type anew.
void AlterPGDomain(TSorvane& aSorvane, TDmnData* M, TDmnData* T);

}  // namespace qor
