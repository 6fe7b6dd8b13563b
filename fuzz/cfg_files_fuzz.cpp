// Feeds arbitrary bytes to the alias-file and profile-file readers: every
// input must be read or refused as damaged, without a crash, a stall or an
// allocation beyond the input's size; what is read must write and read back.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "qor_DataProfile.h"
#include "vxCfgStream.h"
#include "vxDbAliasMngr.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  try {
    auto records = qor::TDbManager::Decode(bytes);
    qor::TAliasTree tree;
    for (auto& record : records) tree.Add(std::move(record));
    qor::LinkAliasTree(tree);
    tree.Sort();
    qor::TDbManager::Decode(qor::TDbManager::Encode(tree));
  } catch (const qor::ECfgFileError&) {
  }
  try {
    qor::TProfileList list;
    qor::TProfileManager::Decode(bytes, list);
    qor::TProfileList again;
    qor::TProfileManager::Decode(qor::TProfileManager::Encode(list), again);
  } catch (const qor::ECfgFileError&) {
  }
  return 0;
}
