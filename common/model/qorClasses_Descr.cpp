// The description statements of the dialects, through which an object's
// comment text is attached to it in the update script.
#include "qorClasses.h"

namespace qor {

std::string TDbObj::IBDescriptionDef() const { return {}; }
std::string TDbObj::ASADescriptionDef() const { return {}; }
std::string TDbObj::MySQLDescriptionDef() const { return {}; }
std::string TDbObj::OracleDescriptionDef() const { return {}; }
std::string TDbObj::MSSQLDescriptionDef() const { return {}; }
std::string TDbObj::PgDescriptionDef() const { return {}; }

}  // namespace qor
