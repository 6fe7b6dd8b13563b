// Changes existing columns in place, one routine per dialect (each in its
// qorCompColumn_<dialect>.cpp), and rebuilds MS SQL Server tables whose
// column order differs from the master's.
#pragma once

#include <string>
#include <unordered_set>

#include "model/kinds/qorComp_Render.h"
#include "model/kinds/qorComp_Tbl.h"
#include "model/base/qorTypes.h"

namespace qor {

class TSorvane;
class TStatement;

// The entry points the table passes call: AlterTableColumns alters every paired column whose text differs;
// RecreateTablesForColumnOrder rebuilds the MS SQL Server tables still
// marked for a new column order.
void AlterTableColumns(TSorvane& aSorvane);
void RecreateTablesForColumnOrder(TSorvane& aSorvane);

// ---- what the dialects' alterations share
// One column change: a statement about the column M, owned by its table.
TStatement* AddColumnAlter(TSorvane& aSorvane, const TTblData& aTable, const TFldData& M, const std::string& aText);
void WarnColumnAlter(TSorvane& aSorvane, const std::string& aText, TStatement* aStatement);
// The target's table paired with the master's aTable.
TTblData* TargetTableOf(TTblData& aTable);
// A column of its table's primary key, which the servers hold NOT NULL.
bool PrimaryKeyColumn(const TTblData* aTable, const TFldData& aFld);

// ---- one paired column: M is the master column, T its target namesake,
// aTable the master table
// InterBase/Firebird; sets Flag when the run has to end with a blank line.
void IBAlterColumn(TSorvane& aSorvane, TTblData& aTable, TFldData& M, TFldData& T, bool& Flag);
// The ALTER COLUMN .. TYPE way.
void IBAlterColumnType(TSorvane& aSorvane, TTblData& aTable, TFldData& M, TFldData& T);
// The system-table way for a change of type or domain.
void IBAlterColumnSysTables(TSorvane& aSorvane, TTblData& aTable, TFldData& M, TFldData& T);
// -1 when turning T's type into M's may lose data, 1 when it widens, 0 when
// the type stays.
int IBConversionSafety(const TFldData& M, const TFldData& T);
// Direct updates of the system tables: the user allows them and the target
// server still accepts them (not Firebird 3.0 and later, not InterBase 2020).
bool IBSysTablesAllowed(TSorvane& aSorvane);

void ASAAlterColumn(TSorvane& aSorvane, TTblData& aTable, TFldData& M, TFldData& T);
void MySQLAlterColumn(TSorvane& aSorvane, TTblData& aTable, TFldData& M, TFldData& T, TColumnAlterRun& aRun);
void OracleAlterColumn(TSorvane& aSorvane, TTblData& aTable, TFldData& M, TFldData& T);
void MSSQLAlterColumn(TSorvane& aSorvane, TTblData& aTable, TFldData& M, TFldData& T);
void PGAlterColumn(TSorvane& aSorvane, TTblData& aTable, TFldData& M, TFldData& T);
// PostgreSQL: whether PGAlterColumn sets the column's default anew besides
// a changed default: around a new type the server casts only by USING, or
// as the column becomes serial or plain. Either reaches the children.
bool PGDefaultSetAnew(const TTblData& aTable, const TFldData& M, const TFldData& T);
// PostgreSQL: a new serial column of the master's aTable whose sequence
// name a sequence of the target holds that the master lacks: that one is
// dropped first, else the server would name the column's own otherwise.
void PGFreeSerialName(TSorvane& aSorvane, const TTblData& aTable, const TFldData& aFld);
// PostgreSQL: the sequences that serial columns of the target own while
// the master keeps the columns as plain ones, by their qualified names
// (QualifiedName of schema and name).
std::unordered_set<std::string> PGSerialSequences(const TObjs& aTarget);
// SET STATISTICS of a PostgreSQL column whose target differs from that of
// T, or from the default when T is null (a column just created).
void PGSetStatistics(TSorvane& aSorvane, TTblData& aTable, TFldData& M, const TFldData* T);
void ASEAlterColumn(TSorvane& aSorvane, TTblData& aTable, TFldData& M, TFldData& T);
// True when the change leaves the table waiting for a REORG.
bool DB2AlterColumn(TSorvane& aSorvane, TTblData& aTable, TFldData& M, TFldData& T);
// A new data type, nullability or a dropped column leaves a DB2 table in
// reorg-pending state, where it refuses most access until it is
// reorganised: the script reorganises it (once for all its changes).
void AddDB2Reorg(TSorvane& aSorvane, const TTblData& aTable);

// MySQL: moves each column that stands elsewhere in the target to its
// master position, the master's new columns counted in the places they
// are added to and the target's own left out (they are dropped).
void MySQLColumnOrder(TSorvane& aSorvane, TTblData& aMaster, TTblData& aTarget);
// MySQL: the character set and collation of the master table aMaster for
// its target aTarget, where they differ: CONVERT TO where a text column
// follows the table (the columns then take the new set), the columns with
// a set of their own written again after it; else the table's default alone.
void MySQLAlterTableCharset(TSorvane& aSorvane, TTblData& aMaster, TTblData& aTarget);
// Whether turning column aFrom's type into aTo's can cut or lose stored
// values: a shorter text, a smaller number, fewer fractional digits of
// seconds, a type of another family. A type this cannot tell (a domain's,
// an unknown one) counts as safe. aType: the dialect the types are of.
bool TypeChangeCutsValues(const TFldData& aFrom, const TFldData& aTo,
                          TDatabaseType aType = TDatabaseType::dbAbstract);

// Whether SQL Server converts T's type into M's in place.
bool MSSQLConversionAllowed(const TFldData& M, const TFldData& T);

}  // namespace qor
