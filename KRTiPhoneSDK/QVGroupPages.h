#pragma once

#include <memory>
#include <vector>

#include "KRTiPhoneSDK/QVGroup.h"
#include "servicecore/source/QVprotobuf/group/PageWalk.h"

// What a query for a whole list (own groups, a group's members) keeps in its pending record
// while it asks page after page: the entries so far, and the walk that says where the next page
// starts or that the list is complete.
template <class Entry>
struct QVGroupListPages {
  std::vector<std::shared_ptr<Entry>> entries;
  std::shared_ptr<qvproto::PageWalk> walk = std::make_shared<qvproto::PageWalk>();
};
using QVGroupPages = QVGroupListPages<QVGroup>;
using QVGroupMemberPages = QVGroupListPages<QVGroupMember>;
