#include "servicecore/source/servicecore_addrselect.h"

#include <algorithm>
#include <limits>
#include <mutex>
#include <vector>

#include "servicecore/source/qverrors.h"
#include "servicecore/source/servicecore.h"
#include "servicecore/source/servicecore_trace.h"

namespace {


using ProxyAddrMap = std::map<std::string, ProxyAddr>;

// Every operation opens with this: an empty table is logged under the operation's name.
bool tableIsEmpty(const ProxyAddrMap& table, const char* operation) {
  if (!table.empty()) return false;
  QV_TRACE("%s,m_ServiceCoreProxyAddrMap.size()<=0", operation);
  return true;
}

std::vector<ProxyAddr*> entriesWhere(ProxyAddrMap& table, auto&& wanted) {
  std::vector<ProxyAddr*> found;
  for (auto& [key, entry] : table) {
    if (wanted(entry)) found.push_back(&entry);
  }
  return found;
}

// The draw counts in 16 bits: a table with more entries of one kind draws among the first 65535.
uint16_t drawCount(std::size_t candidates) {
  return static_cast<uint16_t>(
      std::min<std::size_t>(candidates, std::numeric_limits<uint16_t>::max()));
}

void giveOut(const ProxyAddr& entry, std::string& host, int32_t& port) {
  host = entry.host;
  port = entry.port;
}

bool isAssigned(const ProxyAddr& entry) { return entry.priority == 1 || entry.priority == 2; }

}  // namespace

void ProxyAddrMapClear(QVCore* core) {
  std::lock_guard guard(core->m_proxyAddrsLock);
  core->m_ServiceCoreProxyAddrMap.clear();
}

int ProxyAddrMapRandomSelect(QVCore* core, std::string& host, int32_t& port, int32_t type) {
  std::lock_guard guard(core->m_proxyAddrsLock);
  ProxyAddrMap& table = core->m_ServiceCoreProxyAddrMap;
  if (tableIsEmpty(table, "ProxyAddrMapRandomSelect")) return kErrNoServerAddress;
  const auto ofType = entriesWhere(table, [type](const ProxyAddr& e) { return e.type == type; });
  if (ofType.empty()) {
    QV_TRACE("ProxyAddrMapRandomSelect,typenum=%d,type=%d", 0, type);
    return kErrNoServerAddress;
  }
  const uint16_t count = drawCount(ofType.size());
  const uint16_t pick = qvcore_random(core, count);
  QV_TRACE("ProxyAddrMapRandomSelect,randnum=%d,typenum=%d,type=%d", pick, count, type);
  giveOut(*ofType[pick - 1], host, port);
  return 0;
}

int ProxyAddrMapPrioritySelect(QVCore* core, std::string& host, int32_t& port, int32_t type) {
  std::lock_guard guard(core->m_proxyAddrsLock);
  const ProxyAddrMap& table = core->m_ServiceCoreProxyAddrMap;
  if (tableIsEmpty(table, "ProxyAddrMapPrioritySelect")) return kErrNoServerAddress;
  for (const auto& [key, entry] : table) {
    if (entry.type == type && entry.priority == 2) {
      giveOut(entry, host, port);
      return 0;
    }
  }
  QV_TRACE("ProxyAddrMapPrioritySelect,not find,type=%d", type);
  return kErrNoServerAddress;
}

int ProxyAddrMapCompositeSelect(QVCore* core, std::string& host, int32_t& port, int32_t type) {
  std::lock_guard guard(core->m_proxyAddrsLock);
  ProxyAddrMap& table = core->m_ServiceCoreProxyAddrMap;
  if (tableIsEmpty(table, "ProxyAddrMapCompositeSelect")) return kErrNoServerAddress;

  // Addresses the server assigned come first, then the rest of the file; each is given out once
  // (marked) until the marks are cleared. When all are marked, any one is given out unmarked.
  struct Pass {
    bool (*candidate)(const ProxyAddr&);
    bool marks;
  };
  static constexpr Pass kPasses[] = {
      {[](const ProxyAddr& e) { return !e.isSelected && isAssigned(e); }, true},
      {[](const ProxyAddr& e) { return !e.isSelected && e.priority == 0; }, true},
      {[](const ProxyAddr&) { return true; }, false},
  };
  for (const Pass& pass : kPasses) {
    const auto candidates = entriesWhere(
        table, [type, &pass](const ProxyAddr& e) { return e.type == type && pass.candidate(e); });
    if (candidates.empty()) {
      QV_TRACE("ProxyAddrMapCompositeSelect,typenum=%d,type=%d", 0, type);
      continue;
    }
    const uint16_t count = drawCount(candidates.size());
    const uint16_t pick = qvcore_random(core, count);
    QV_TRACE("ProxyAddrMapCompositeSelect,randnum=%d,typenum=%d,type=%d", pick, count, type);
    ProxyAddr& chosen = *candidates[pick - 1];
    if (pass.marks) chosen.isSelected = true;
    giveOut(chosen, host, port);
    return 0;
  }
  return kErrNoServerAddress;
}

int ProxyAddrMapGetSelectStat(QVCore* core, int32_t type, bool& allSelected) {
  allSelected = false;
  std::lock_guard guard(core->m_proxyAddrsLock);
  const ProxyAddrMap& table = core->m_ServiceCoreProxyAddrMap;
  if (tableIsEmpty(table, "ProxyAddrMapGetSelectStat")) return kErrNoServerAddress;
  int ofType = 0;
  for (const auto& [key, entry] : table) {
    if (entry.type != type) continue;
    ++ofType;
    if (!entry.isSelected) return 0;
  }
  if (ofType == 0) {
    QV_TRACE("ProxyAddrMapGetSelectStat,typenum=%d,type=%d", 0, type);
    return kErrNoServerAddress;
  }
  allSelected = true;
  return 0;
}

int ProxyAddrMapSetSelect(QVCore* core, int32_t type) {
  std::lock_guard guard(core->m_proxyAddrsLock);
  ProxyAddrMap& table = core->m_ServiceCoreProxyAddrMap;
  if (tableIsEmpty(table, "ProxyAddrMapSetSelect")) return kErrNoServerAddress;
  for (auto& [key, entry] : table) {
    if (type == kProxyAllTypes || entry.type == type) entry.isSelected = false;
  }
  return 0;
}

int ProxyAddrMapSetPriority(QVCore* core, int32_t type) {
  std::lock_guard guard(core->m_proxyAddrsLock);
  ProxyAddrMap& table = core->m_ServiceCoreProxyAddrMap;
  if (tableIsEmpty(table, "ProxyAddrMapSetPriority")) return kErrNoServerAddress;
  for (auto& [key, entry] : table) {
    if (entry.type == type) entry.priority = isAssigned(entry) ? 1 : 0;
  }
  return 0;
}

int ProxyAddrMapEraseByVersion(QVCore* core, int32_t version) {
  std::lock_guard guard(core->m_proxyAddrsLock);
  ProxyAddrMap& table = core->m_ServiceCoreProxyAddrMap;
  if (tableIsEmpty(table, "ProxyAddrMapEraseByVersion")) return kErrNoServerAddress;
  std::erase_if(table, [version](const auto& item) { return item.second.version == version; });
  return 0;
}
