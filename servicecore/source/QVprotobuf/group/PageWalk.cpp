#include "servicecore/source/QVprotobuf/group/PageWalk.h"

namespace qvproto {

std::optional<std::string> PageWalk::next(const std::vector<std::string>& ids) {
  bool broughtNew = false;
  for (const std::string& id : ids) {
    broughtNew = seen_.insert(id).second || broughtNew;
  }
  if (!broughtNew || ids.back().empty()) {
    return std::nullopt;
  }
  return ids.back();
}

}  // namespace qvproto
