#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "servicecore/source/qverrors.h"

// Process-wide values of the core, one each per process. The words are atomics: the client
// API's threads write them while core threads read them. The network address is written and
// read only on the client API's caller thread; the network's id is read by the speed test's
// thread too, so it is kept behind a lock.

constexpr int32_t kDefaultNetworkType = 3;           // 3G until the client reports otherwise
constexpr int32_t kDefaultKeepAliveIntervalMs = 60000;  // the 3G interval
constexpr int32_t kDefaultConnectTimeoutMs = 10000;     // the 3G time-out

// The client wants the link: set by login and network changes, cleared by logout, release and
// the move to the background.
extern std::atomic<bool> linkEnabled;
// The core keeps the login alive by itself: heartbeats and relogins are allowed.
extern std::atomic<bool> g_bAuthState;
// 0 none, 1 Wi-Fi, 2 4G, 3 3G, 4 2G, 5 LAN, 6 other.
extern std::atomic<int32_t> g_NetworkType;
extern std::atomic<int32_t> g_NetSubType;
extern std::string g_NetIP;
std::string qvcore_net_id();
void qvcore_set_net_id(std::string netId);
// The keep-alive interval handed to the transport.
extern std::atomic<int32_t> g_keepAliveIntervalMs;
// The connect time-out handed to the transport.
extern std::atomic<int32_t> g_connectTimeoutMs;
// Per network type (the code is the index): the keep-alive interval, and the connect time-out
// (no entry for type 0, none).
constexpr int32_t kNetworkTypeCount = 7;
extern std::atomic<int32_t> g_keepAliveIntervalTableMs[kNetworkTypeCount];
extern std::atomic<int32_t> g_connectTimeoutTableMs[kNetworkTypeCount];
// The client number of the core's own relogin: taken by the first relogin, reused by every later
// one; 0 until then.
extern std::atomic<uint32_t> reloginClientNo;
// Kept for the device-detail upload.
extern std::atomic<float> g_latitude;
extern std::atomic<float> g_longitude;

// The account of the file server's requests. The values below are only the defaults that a
// client's setPrivateCloud replaces; nothing else is built in.
constexpr char kDefaultCompanyId[] = "marisovela";
constexpr char kDefaultCompanyPassword[] = "kvm480";
struct QVCompanyAccount {
  std::string id = kDefaultCompanyId;
  std::string password = kDefaultCompanyPassword;
};
QVCompanyAccount qvcore_company_account();
void qvcore_set_company_account(const char* id, const char* password);

// The key of the message payloads' content cipher (see ContentCipher.h). It is what the server
// uses, so the default below is the value every peer holds; a deployment with another server key
// sets its own.
constexpr char kDefaultContentCipherKey[] = "c2f8a5d1e7b4c9f3a6e0d8b2f5c1a7e4";
std::string qvcore_content_cipher_key();
// Null puts the default back.
void qvcore_set_content_cipher_key(const char* key);

// The key under which the client enciphers a meeting's password (the content cipher, then
// Base64) before a create or join request, so that the password never travels or is traced in
// plain. The service deciphers with the same key: the default below is the value every peer
// holds, and a deployment with another key sets its own.
constexpr char kDefaultMeetingPasswordKey[] = "5D0E9A63C1F84B27A6E3D90C4F1B7E82";
std::string qvcore_meeting_password_key();
// Null puts the default back.
void qvcore_set_meeting_password_key(const char* key);

// Back to the process-start values (tests).
void qvcore_reset_globals();
