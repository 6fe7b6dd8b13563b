// While a scope is open on a model, the CREATE TABLE text of its new MySQL
// tables, which holds their keys and indexes, finds them through an index
// of the model's lists by table name, made on first use, rather than by a
// pass over the lists per table: the pass that makes the tables opens one.
#pragma once

#include <memory>

namespace qor {

class TCustomObjs;

class TTableKeysScope {
 public:
  explicit TTableKeysScope(const TCustomObjs& aObjs);
  ~TTableKeysScope();
  TTableKeysScope(const TTableKeysScope&) = delete;
  TTableKeysScope& operator=(const TTableKeysScope&) = delete;

  struct TIndex;

 private:
  std::unique_ptr<TIndex> fIndex;
};

}  // namespace qor
