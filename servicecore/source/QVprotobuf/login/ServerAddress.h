#pragma once

#include "servicecore/source/QVprotobuf/login/IpTransfer.pb.h"
#include "servicecore/source/QVprotobuf/login/UserAuthResp.pb.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Server addresses named by the service's records, checked before the core may keep, connect to
// or write them anywhere: the address table, the server-address file, a file-client request.
namespace qvproto {

inline constexpr uint32_t kIpTransferType = 3;

// Kinds of server, as the records and the server-address file number them.
inline constexpr uint32_t kConnectorServer = 1;
inline constexpr uint32_t kLoadBalancerServer = 2;
inline constexpr uint32_t kFileServer = 3;

// The address table keeps host texts of at most this many bytes; longer ones are cut.
inline constexpr size_t kServerHostMaxLength = 127;
inline constexpr uint32_t kMaxPort = 65535;

struct ServerAddress {
  std::string host;
  uint16_t port = 0;
  uint32_t kind = kConnectorServer;  // any number the record gave; the core acts on 1 to 3 only
};

// False when `text` holds a byte that no host name, address or URL has: a control byte (zero
// included), a space or DEL. Such a byte could end a request line, a header or a trace line early.
bool isCleanAddressText(std::string_view text);

// A host text as the core may use it: its first 127 bytes. Nothing when it is not clean.
std::optional<std::string> boundedHost(std::string_view text);

// A port number from the wire; nothing above 65535.
std::optional<uint16_t> boundedPort(uint32_t port);

// The addresses of a login answer's transfer policy, in order, each of its kind (1 when absent).
// Entries without a usable host (absent, empty or refused) or with a port above 65535 are skipped.
std::vector<ServerAddress> transferAddresses(const TransferPolicy& policy);

struct AddressTransfer {
  ServerAddress address;  // host empty when the push has none: the core decides what that means
  uint32_t policy = 2;    // connector: 1 switches at once, anything else at the next connection
};

// The address-transfer push (type 3): host, port, policy (2 when absent) and kind (1 when absent).
// Nothing when the host holds a refused byte or the port is above 65535.
std::optional<AddressTransfer> addressTransfer(const IpTransferInner& record);

}  // namespace qvproto
