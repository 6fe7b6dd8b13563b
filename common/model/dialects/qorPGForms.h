// The PostgreSQL forms of the texts the server rewrites: checks, defaults,
// index expressions, views and triggers as a script writes them and as the
// server prints them back reduce to one form, and a pair of objects whose
// texts differ only in spelling is no difference.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qor {

class TCustomObjs;
class TDbObj;
class TFldData;

// The form a PostgreSQL expression, query or trigger text is compared in:
// its tokens without comments, keyword case and spacing; names without
// their qualifiers; the parentheses the server adds where precedence
// needs none; casts of literals and the server's casts to text dropped;
// number and date/time literals by value (a time stamp with a zone at
// UTC); the aliases the server gives result columns and the AS words
// dropped; EXECUTE PROCEDURE read as EXECUTE FUNCTION.
std::string PGComparedForm(std::string_view aText);

// A view's query in the form PGComparedForm gives, read beside the view's
// columns (aColumns, in order) as the server reads it when it makes the
// view: a lone * of the first result list is the columns it stands for, and
// the items the columns name have no alias of their own.
std::string PGViewComparedForm(std::string_view aQuery, const std::vector<std::string>& aColumns);

// A partition's bound (FOR VALUES ...) in the form PGComparedForm gives,
// with a time stamp's value as the server prints it for a time stamp key:
// a date alone is its midnight, and a time stamp at UTC (the zone the
// server gives a bound without one on a server of that zone) is the time
// stamp without its zone.
std::string PGPartitionBoundForm(std::string_view aBound);

// Whether an operator class (in lower case) is the one the server chooses
// for a column of its type, which it leaves out of an index's definition.
bool PGDefaultOpClass(std::string_view aName);

// A type name (as a column, domain or parameter names it, in lower case)
// without the schema first on the live search path: pg_dump qualifies an
// extension's types and operator classes (public.citext) that a live
// database of that search path names bare. The form type names are
// compared in; another schema's type stays qualified.
std::string_view PGBareTypeName(std::string_view aName);

// When a master object's text and its target's reduce to one form, the
// target takes the master's: the server's spelling of the same object is
// no change. Checks, column and domain defaults, domain checks, index
// expressions, views and triggers; the type names of columns, domains and
// routines that differ only by the schema PGBareTypeName leaves out.
void AlignPGTexts(TCustomObjs& aMaster);

// Creates first the routines of aObj's model not yet created that aText
// (a default, a check, an expression) calls: the server refuses a
// default that calls a routine it does not have yet.
void PGCreateRoutinesCalledBy(TDbObj& aObj, std::string_view aText);
// The first of aRelations (each schema.name) that aText names, qualified or
// bare (in aSchema or public); empty when it names none.
std::string PGRelationNamed(std::string_view aText, const std::vector<std::string>& aRelations,
                            const std::string& aSchema);
// The routines a column's stored generated expression and its check call.
void PGCreateRoutinesCalledInColumn(TFldData& aFld);

}  // namespace qor
