// The PostgreSQL forms of the texts the server rewrites: checks, defaults,
// index expressions, views and triggers as a script writes them and as the
// server prints them back reduce to one form, and a pair of objects whose
// texts differ only in spelling is no difference.
#pragma once

#include <string>
#include <string_view>

namespace qor {

class TCustomObjs;
class TDbObj;

// The form a PostgreSQL expression, query or trigger text is compared in:
// its tokens without comments, keyword case and spacing; names without
// their qualifiers; the parentheses the server adds where precedence
// needs none; casts of literals and the server's casts to text dropped;
// number and date/time literals by value (a time stamp with a zone at
// UTC); the aliases the server gives result columns and the AS words
// dropped; EXECUTE PROCEDURE read as EXECUTE FUNCTION.
std::string PGComparedForm(std::string_view aText);

// When a master object's text and its target's reduce to one form, the
// target takes the master's: the server's spelling of the same object is
// no change. Checks, column and domain defaults, domain checks, index
// expressions, views and triggers.
void AlignPGTexts(TCustomObjs& aMaster);

// Creates first the routines of aObj's model not yet created that aText
// (a default, a check, an expression) calls: the server refuses a
// default that calls a routine it does not have yet.
void PGCreateRoutinesCalledBy(TDbObj& aObj, std::string_view aText);

}  // namespace qor
