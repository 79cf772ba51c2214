/*
 * Four value records without behaviour, for a conversation, a message, a group notice and a group.
 * Their numbers and flags have initial values, so a default-constructed record holds nothing
 * indeterminate.
 */
#pragma once

#include <cstdint>
#include <string>

// Plain records of the chat store's data model that no operation fills or reads yet.

struct IMConversation {
  std::string conversationId, contact, woId, alias, date, content;
  std::int32_t type = 0;
};

struct IMMessageObj {
  std::string msgid, sessionId;
  std::int32_t msgtype = 0;
  std::string sender;
  std::int32_t isRead = 0, imState = 0;
  std::string dateCreated, curDate, userData, content, fileUrl, filePath, fileExt;
  double duration = 0;
  bool isChunk = false;
  std::string woId, alias;
};

struct IMGroupNotice {
  // Starts at -1 rather than 0, so an id not yet set differs from a stored 0.
  std::int64_t messageId = -1;
  std::int32_t msgType = 0;
  std::string verifyMsg;
  std::int32_t state = 0;
  std::string groupId, who, curDate;
  std::int32_t isRead = 0;
  std::string woId, alias;
};

struct IMGroupInfo {
  std::string groupId, name, owner;
  std::int64_t type = 0;
  std::string declared = "";
  std::string created;
  std::int64_t count = 0, permission = 0;
};
