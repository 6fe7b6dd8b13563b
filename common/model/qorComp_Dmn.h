// User-defined data types of every dialect (domains, user types, Oracle
// object types, PostgreSQL types) and PostgreSQL conversions.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "qorClasses.h"
#include "qorComp_Prc.h"
#include "qorComp_Tbl.h"
#include "qorTypes.h"
#include "qorUtils.h"

namespace qor {

class TDmnData;

// The CREATE TYPE options of a PostgreSQL base or composite type.
class TPGTypeOptions : public TObject {
 public:
  explicit TPGTypeOptions(TDmnData* aDmnData) : dmnData(aDmnData) {}
  std::string ClassName() const override { return "TPGTypeOptions"; }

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
};

// A domain or user type. fData is the base type (for an Oracle VARRAY or
// table type, the element type); its owner object is the domain.
class TDmnData : public TDbObj {
 public:
  explicit TDmnData(TCustomObjs* aObjs);
  ~TDmnData() override;
  std::string ClassName() const override { return "TDmnData"; }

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
};

// A PostgreSQL conversion.
class TCnvData : public TDbObj {
 public:
  explicit TCnvData(TCustomObjs* aObjs);
  std::string ClassName() const override { return "TCnvData"; }

  bool DefConv = false;
  std::string ForSource;
  std::string ToDest;
  std::string ConvFunc;
};

}  // namespace qor
