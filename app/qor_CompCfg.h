// A comparison profile's manual pairings and exclusions, replayed on the two
// models after the profile's extraction paired them by name, so that the
// comparison that follows uses them. The window's object tree records the
// items; batch runs and the tree replay them through this one routine.
#pragma once

#include "qor_DataProfile.h"

namespace qor {

class TObjs;

// Replays aProfile.CompCfg, first to last:
// - a table pair (cfcLinkTable: master table Obj1, target table Obj2) breaks
//   both tables' pairs and their fields' pairs, pairs the two tables and
//   their fields by name;
// - a field pair (cfcLinkField: field Fld1 of master table Obj1, field Fld2
//   of target table Obj2) breaks both fields' pairs and pairs them;
// - an exclusion (cfcExcludeObject) marks the object of that kind and key in
//   either model, and its counterpart, as excluded from the comparison; an
//   excluded table takes its keys, checks, indexes and triggers with it.
// A pairing whose table or field is missing on either side is marked
// Invalid; an exclusion whose object is missing is skipped, as are the
// exclusion kinds that are not replayed (collations, schemas, grants,
// publications, rules, defaults, packages) and the unpairing items.
void Set_CompCfg(TProfileData& aProfile, TObjs& aMaster, TObjs& aTarget);

}  // namespace qor
