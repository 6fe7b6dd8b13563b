// The room left on the calling thread's stack, for the readers and walks that
// recurse as deep as what they read nests.
#pragma once

#include <cstddef>
#include <string>

namespace qor {

// True when less than aReserve bytes of the calling thread's stack are left;
// a stack smaller than twice the reserve keeps half of it instead. False
// where the stack's bounds cannot be found.
bool StackNearlyUsed(std::size_t aReserve);

// Called by each step of a walk along the model's dependency links (creating
// or dropping objects in dependency order), which goes one step deeper for
// each object of a chain of users: with the stack nearly used up the walk
// stops with an error (a std::runtime_error naming the object, which stops
// the comparison) rather than exhaust the stack.
void DependWalkStep(const std::string& aObjName);

}  // namespace qor
