/*
 * SQL texts for the chat store's tables: constants for the fixed tables and one added column, and
 * a function for the message tables, whose name varies by conversation.
 */
#pragma once

#include <string>

// The chat database's CREATE texts, exactly as older installations ran them: an existing
// database is recognised and migrated by them.

inline constexpr const char* kCreateUserNameTable =
    "CREATE table userName (userid TEXT NOT NULL PRIMARY KEY UNIQUE ON CONFLICT REPLACE, nickName TEXT, sex "
    "INTEGER)";
// A second insert with the same sessionId replaces the whole row instead of failing, so columns
// that insert leaves out become NULL.
inline constexpr const char* kCreateSessionTable =
    "CREATE table session (sessionId TEXT NOT NULL PRIMARY KEY UNIQUE ON CONFLICT REPLACE, dateTime INTEGER,type "
    "INTEGER,text varchar(2048),unreadCount INTEGER,sumCount INTEGER,state INTEGER)";
inline constexpr const char* kCreateGroupInfoTable =
    "CREATE table im_groupinfo2 (groupId TEXT NOT NULL PRIMARY KEY UNIQUE ON CONFLICT REPLACE, type INTEGER, "
    "groupname TEXT, isNotice bool)";
inline constexpr const char* kCreateGroupNoticeTable =
    "CREATE table im_groupnotice(ID INTEGER PRIMARY KEY AUTOINCREMENT,groupId varchar(32),groupName "
    "varchar(32),type INTEGER,admin varchar(32),member varchar(32),nickName varchar(32), declared varchar(32), "
    "dateCreated INTEGER, isRead INTEGER, confirm INTEGER, sender varchar(32))";
// The CREATE text above has no isDiscuss, so this must run before statements that name the column.
// Rows already stored then read as 0.
inline constexpr const char* kAddGroupNoticeDiscussColumn = "alter table im_groupnotice add isDiscuss integer default 0";

// The CREATE text of one conversation's message table.
inline std::string chatTableCreateText(const std::string& table) {
  // The name goes into the text as it is, since SQLite cannot bind identifiers, so it must be a
  // valid table name.
  return "CREATE table " + table +
         "(ID INTEGER PRIMARY KEY AUTOINCREMENT, SID varchar(32), msgid varchar(64),sender varchar(32), receiver "
         "varchar(32),createdTime INTEGER, userData varchar(256), msgType INTEGER, text TEXT, localPath TEXT, URL "
         "TEXT, state INTEGER, serverTime INTEGER,dstate INTEGER,remark TEXT)";
}
