// While a scope is open on a master model, a target view that is dropped
// finds the master's grants on its name (which the grant pass then issues
// again) through an index of the master's grants by object name, made on
// first use, rather than by a pass over them per view: the comparison's
// passes run inside one.
#pragma once

#include <memory>

namespace qor {

class TCustomObjs;

class TGrantsByNameScope {
 public:
  explicit TGrantsByNameScope(const TCustomObjs& aMaster);
  ~TGrantsByNameScope();
  TGrantsByNameScope(const TGrantsByNameScope&) = delete;
  TGrantsByNameScope& operator=(const TGrantsByNameScope&) = delete;

  struct TIndex;

 private:
  std::unique_ptr<TIndex> fIndex;
};

}  // namespace qor
