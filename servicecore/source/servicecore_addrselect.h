#pragma once

#include <cstdint>
#include <string>

class QVCore;

// The address table m_ServiceCoreProxyAddrMap and the choice of the server of each kind
// (ProxyAddrType) that the core uses: the Connector of the TCP link, the LVS of attachment
// downloads, the FileServer of the file client.
//
// Every table operation takes m_proxyAddrsLock for its whole run; any thread may call it.
// The operations that pass an address on to its consumer (service manager, file client, core
// events) copy the choice out first and call the consumer with no lock held.
//
// The selection, mark, priority and erase operations return 0 or kErrNoServerAddress (171034):
// on an empty table, when no entry is of the type, or when the priority rule finds no entry of
// priority 2. A failed selection leaves host and port as they were.

// Removes every entry.
void ProxyAddrMapClear(QVCore* core);
// A random entry of type.
int ProxyAddrMapRandomSelect(QVCore* core, std::string& host, int32_t& port, int32_t type);
// The first entry of type, in key order, of priority 2 (the one the server assigned last).
int ProxyAddrMapPrioritySelect(QVCore* core, std::string& host, int32_t& port, int32_t type);
// Tries every entry of type once before repeating one: a random untried entry of priority 1
// or 2, else a random untried one of priority 0 (each marked tried), else a random entry of any
// mark. Callers pass the address in use; the choice overwrites it.
int ProxyAddrMapCompositeSelect(QVCore* core, std::string& host, int32_t& port, int32_t type);
// Whether every entry of type has been tried since the marks were last cleared; false on a
// failure.
int ProxyAddrMapGetSelectStat(QVCore* core, int32_t type, bool& allSelected);
// Clears the tried marks of type; kProxyAllTypes clears every mark.
int ProxyAddrMapSetSelect(QVCore* core, int32_t type);
// Makes room for a newly assigned address of type: priority 2 becomes 1, 1 stays, any other 0.
int ProxyAddrMapSetPriority(QVCore* core, int32_t type);
// Removes the entries that came from the address file of version.
int ProxyAddrMapEraseByVersion(QVCore* core, int32_t version);

// Chooses an address of type by priority (usePriority 1) or at random and hands it to its
// consumer; kProxyAllTypes does Connector, FileServer and LVS. A failed choice hands on an empty
// host and port 0. The LVS choice's result for types 2 and 4, else 0.
int32_t qvcore_set_ServerArr_policy(QVCore* core, int32_t usePriority, int32_t type);
// A server address assigned in the login answer: stored with priority 2 (the earlier one of its
// type drops to 1); an LVS or FileServer also goes to its consumer at once. An empty, unclean or
// out-of-range address changes nothing.
void qvcore_change_auth_ip(QVCore* core, const char* ip, int32_t port, int32_t type);
// The server moves the client to another address: stored as by qvcore_change_auth_ip; a
// Connector becomes the connector at once with a reconnect (policy 1) or the redirect address of
// the next reconnect (any other policy); then the address file is saved with a backup. Other
// types, and empty, unclean or out-of-range addresses, change nothing.
void qvcore_chang_connetcted_tcp(QVCore* core, const char* ip, int32_t port, int32_t policy,
                                 int32_t type);
